/*
 * Drives JobProgress through a recording fake that plays both the progress dialog and the main
 * window. It checks what a run shows from BeginRun to EndRun, how each way of closing acts while
 * running or idle, and the time-left estimate. JobProgress changes the screen only through
 * ProgressView and JobUser calls, so the fake's fields hold everything visible. Captions put the
 * percent before the text from kTexts, and the window title puts it before the name given to the
 * constructor.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/job_progress.h"

namespace morvane::shell {
namespace {

// The last text of each entry is what the tests expect shown: the caption after the percent, the
// button while running, and the button after the run.
constexpr JobProgressTexts kTexts{{"Test", "frmMain", "IDS_100", "Creating DVD"},
                                  {"Test", "frmProcess", "IDS_1", "Stop"},
                                  {"Test", "frmProcess", "IDS_2", "Close"}};

// Draws the progress by recording what a dialog and the main window would
// show.
struct DrawnWindow : ProgressView, JobUser {
    bool shown = false;
    bool mainEnabled = true;
    // Starts at -1 so a test can tell a position never shown from 0.
    int position = -1;
    std::string caption, title, button;
    bool buttonEnabled = true;
    // Records every ShowRunning call in order, so a test can check the sequence and not just the
    // last value.
    std::vector<bool> running;

    void ShowProgressWindow() override { shown = true; }
    void HideProgressWindow() override { shown = false; }
    void ShowPosition(int percent) override { position = percent; }
    void ShowCaption(const std::string& text) override { caption = text; }
    void ShowCloseButton(const std::string& text, bool enabled) override {
        button = text;
        buttonEnabled = enabled;
    }
    void ShowRunning(bool isRunning) override { running.push_back(isRunning); }

    // Messages are dropped and every question is answered no.
    void ShowMessage(const Message&) override {}
    bool Ask(const Message&) override { return false; }
    void SetApplicationTitle(const std::string& text) override { title = text; }
    void SetMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
};

class JobProgressTest : public ::testing::Test {
protected:
    DrawnWindow window;
    // The same fake is passed as both the view and the user.
    JobProgress progress{window, window, kTexts, "Ambrel 1.1.1.113"};
};

TEST_F(JobProgressTest, ARunFromBeginToEnd) {
    progress.BeginRun("/home/ann/DVD");
    EXPECT_TRUE(window.shown);
    EXPECT_FALSE(window.mainEnabled);
    EXPECT_EQ(window.button, "Stop");
    EXPECT_TRUE(window.buttonEnabled);
    EXPECT_EQ(window.running, std::vector<bool>{true});
    EXPECT_EQ(window.position, 0);
    EXPECT_EQ(window.caption, "0% Creating DVD");
    EXPECT_EQ(progress.Folder(), "/home/ann/DVD");

    progress.SetProgress(42);
    EXPECT_EQ(window.position, 42);
    EXPECT_EQ(window.caption, "42% Creating DVD");
    EXPECT_EQ(window.title, "42% Ambrel 1.1.1.113");
    // Out-of-range values are clamped: 170 shows as 100 and -1 as 0.
    progress.SetProgress(170); // the bar keeps within 0..100
    EXPECT_EQ(window.caption, "100% Creating DVD");
    progress.SetProgress(-1);
    EXPECT_EQ(window.position, 0);

    progress.ResetBar();
    progress.EndRun(false); // a success: the window stays to open the folder
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.button, "Close");
    EXPECT_EQ(window.running, (std::vector<bool>{true, false}));
    EXPECT_FALSE(progress.Running());
    EXPECT_EQ(window.caption, "Ambrel 1.1.1.113");
    EXPECT_EQ(window.title, "Ambrel 1.1.1.113");
    // After a successful end, the main window stays disabled until PressClose hides the dialog.
    EXPECT_FALSE(window.mainEnabled); // until the window closes
    progress.PressClose();
    EXPECT_FALSE(window.shown);
    EXPECT_TRUE(window.mainEnabled);
    EXPECT_FALSE(progress.StopRequested());
    EXPECT_EQ(progress.Folder(), "/home/ann/DVD"); // still known afterwards
}

// The bar moves alone; the captions follow when asked (a burn's events).
TEST_F(JobProgressTest, TheBarAndTheCaptionsMoveApart) {
    progress.BeginRun("/dev/sr0");
    progress.SetPosition(8);
    EXPECT_EQ(window.position, 8);
    EXPECT_EQ(window.caption, "0% Creating DVD");
    progress.ShowPercent();
    EXPECT_EQ(window.caption, "8% Creating DVD");
    EXPECT_EQ(window.title, "8% Ambrel 1.1.1.113");
}

// What each way of closing does while a run goes on and when it is over,
// with the button enabled or not (a burn cannot stop while it erases).
struct CloseCase {
    const char* name;
    bool running;
    bool closeEnabled;
    // A pointer to a member, so each row names the action it triggers.
    void (JobProgress::*action)();
    bool stopAsked;
    bool shownAfter;
    bool mainEnabledAfter;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseRuleTest : public JobProgressTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRuleTest, Rules) {
    const CloseCase& c = GetParam();
    int stops = 0;
    // Counts handler calls, so a row that asks to stop must both set StopRequested and call the
    // handler exactly once.
    progress.SetStopHandler([&] { ++stops; });
    progress.BeginRun("/out");
    // Idle rows end the run first with a success, which keeps the window open to be closed.
    if (!c.running)
        progress.EndRun(false);
    progress.SetCloseEnabled(c.closeEnabled);
    EXPECT_EQ(window.buttonEnabled, c.closeEnabled);
    (progress.*c.action)();
    EXPECT_EQ(progress.StopRequested(), c.stopAsked);
    EXPECT_EQ(stops, c.stopAsked ? 1 : 0);
    EXPECT_EQ(window.shown, c.shownAfter);
    EXPECT_EQ(window.mainEnabled, c.mainEnabledAfter);
    EXPECT_EQ(progress.Running(), c.running); // only the run's end ends running
}

// While running, the Stop button asks to stop but keeps the window. Esc does nothing. The close
// box asks to stop and hides the window, unless the button is disabled. When idle, each way hides
// the window and enables the main window.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRuleTest,
    ::testing::Values(
        CloseCase{"Stop button while running", true, true, &JobProgress::PressClose, true, true,
                  false},
        CloseCase{"Esc while running", true, true, &JobProgress::PressEscape, false, true, false},
        CloseCase{"close box while running", true, true, &JobProgress::Close, true, false, true},
        CloseCase{"close box while the button is disabled", true, false, &JobProgress::Close, false,
                  true, false},
        CloseCase{"Close button when idle", false, true, &JobProgress::PressClose, false, false,
                  true},
        CloseCase{"Esc when idle", false, true, &JobProgress::PressEscape, false, false, true},
        CloseCase{"close box when idle", false, true, &JobProgress::Close, false, false, true}));

// A stopped or failed run closes the window by itself, with the button
// enabled again; a new run forgets the old stop request.
TEST_F(JobProgressTest, EndRunClosesAndANewRunStartsAfresh) {
    progress.BeginRun("/out");
    progress.SetCloseEnabled(false);
    // EndRun(true) hides the window and enables the button again, even though it was disabled
    // before the stop.
    progress.RequestStop();
    progress.EndRun(true);
    EXPECT_FALSE(window.shown);
    EXPECT_TRUE(window.mainEnabled);
    EXPECT_TRUE(window.buttonEnabled);
    EXPECT_EQ(window.caption, "Ambrel 1.1.1.113");
    progress.BeginRun("/out2");
    EXPECT_FALSE(progress.StopRequested());
    EXPECT_TRUE(window.shown);
}

struct TimeLeftCase {
    int percent;
    int elapsedSeconds;
    std::optional<int> leftSeconds;
};

void PrintTo(const TimeLeftCase& c, std::ostream* os) {
    *os << c.percent << " percent after " << c.elapsedSeconds << " s";
}

class TimeLeftTest : public ::testing::TestWithParam<TimeLeftCase> {};

// The rows fit elapsed × (100 − percent) / percent. For example, 10 s at 25% gives 10 × 75 / 25 =
// 30 s, and 990 s at 99% gives 10 s. At 0% and 100% there is no estimate.
TEST_P(TimeLeftTest, AtThePaceSoFar) {
    const TimeLeftCase& c = GetParam();
    const std::optional<std::chrono::seconds> left =
        TimeLeft(std::chrono::seconds(c.elapsedSeconds), c.percent);
    ASSERT_EQ(left.has_value(), c.leftSeconds.has_value());
    if (left) {
        EXPECT_EQ(left->count(), *c.leftSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeLeftTest,
                         ::testing::Values(TimeLeftCase{0, 10, std::nullopt},
                                           TimeLeftCase{25, 10, 30}, TimeLeftCase{50, 61, 61},
                                           TimeLeftCase{99, 990, 10},
                                           TimeLeftCase{100, 10, std::nullopt}));

} // namespace
} // namespace morvane::shell
