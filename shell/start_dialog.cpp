/*
 * Chooses the start dialog: none when started by another program, otherwise preferences first,
 * welcome later.
 */
#include "shell/start_dialog.h"

namespace morvane::shell {

StartDialog ChooseStartDialog(bool fromApp, bool firstRun) {
    if (fromApp)
        return StartDialog::None;
    return firstRun ? StartDialog::Preferences : StartDialog::Welcome;
}

} // namespace morvane::shell
