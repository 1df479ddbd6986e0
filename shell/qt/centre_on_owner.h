// Placing a dialog as it is shown: centred on its owner's window, or on the
// screen when it has no owner.
#pragma once

class QWidget;

namespace morvane::shell::qt {

void CentreOnOwner(QWidget* dialog);

} // namespace morvane::shell::qt
