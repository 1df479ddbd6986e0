/*
 * Checks ChooseStartDialog over all four combinations of its two flags. A start by another program
 * shows nothing; otherwise a first run shows Preferences and any later run shows Welcome.
 */
#include <gtest/gtest.h>

#include "shell/start_dialog.h"

namespace morvane::shell {
namespace {

TEST(StartDialogTest, PreferencesFirstThenWelcomeAndNothingWhenStartedByAProgram) {
    struct Case {
        bool fromApp;
        bool firstRun;
        StartDialog shown;
    };
    const Case cases[] = {
        {false, true, StartDialog::Preferences},
        {false, false, StartDialog::Welcome},
        {true, true, StartDialog::None},
        {true, false, StartDialog::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseStartDialog(c.fromApp, c.firstRun), c.shown)
            << "fromApp " << c.fromApp << ", firstRun " << c.firstRun;
    }
}

} // namespace
} // namespace morvane::shell
