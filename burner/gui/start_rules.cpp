/*
 * fromApp takes precedence over firstRun, so (true, true) gives None.
 */
#include "burner/gui/start_rules.h"

namespace morvane::burner::gui {

StartDialog ChooseStartDialog(bool fromApp, bool firstRun) {
    if (fromApp)
        return StartDialog::None;
    return firstRun ? StartDialog::Preferences : StartDialog::Welcome;
}

} // namespace morvane::burner::gui
