// The shell's pictures, built into the library: toolbar glyphs, the
// preferences button glyph, the welcome pictures and the programs' window
// icons, each at 1x and 2x (drawn by art/draw_pictures.cpp at build time).
#pragma once

#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvane::shell::qt {

// The picture NAME ("tbtnHome", "welcomeNews", ...) with its 2x form; a null
// icon for an unknown name.
QIcon Picture(const QString& name);

// The window icon of a program of ours ("Ambrel", "Torvesk"); the
// converter's for another title.
QIcon ProgramIcon(const QString& applicationTitle);

} // namespace morvane::shell::qt
