// The white band across the top of the shell's small windows (welcome,
// download, thanks for downloading): a background picture of the window's
// width filled white behind it, and a sunken line under it. The band is
// `height` pixels high from the window's top; the line lies just below it.
#pragma once

#include <QtCore/QString>

class QWidget;

namespace morvane::shell::qt {

void AddHeaderBand(QWidget* window, const QString& picture, int height);

} // namespace morvane::shell::qt
