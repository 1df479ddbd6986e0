/*
 * Tests ProgressPresenter, which turns a create-DVD run's begin, progress and end into calls on a
 * ProgressView. DrawnWindow keeps the last value of each call, so a test drives the presenter and
 * reads back what a dialog would show. A run goes BeginRun, SetProgress, EndRun, then PressClose
 * after a success. A parameterized table checks what each way of closing does while running and
 * when idle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/progress_presenter.h"
#include "converter/texts.h"

namespace morvane::converter {
namespace {

// Draws the presenter by recording what a dialog would show.
struct DrawnWindow : ProgressView {
    // Each field holds only the latest value drawn. mainEnabled starts true and position starts at
    // -1, so the first call is visible.
    bool shown = false;
    bool mainEnabled = true;
    int position = -1;
    std::string caption, title, button;
    bool running = false;
    void ShowProgressWindow() override { shown = true; }
    void HideProgressWindow() override { shown = false; }
    void ShowPosition(int percent) override { position = percent; }
    void ShowCaption(const std::string& text) override { caption = text; }
    void ShowApplicationTitle(const std::string& text) override { title = text; }
    void ShowCloseButton(const std::string& text, bool isRunning) override {
        button = text;
        running = isRunning;
    }
    void SetMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
};

class ProgressPresenterTest : public ::testing::Test {
protected:
    DrawnWindow window;
    // The presenter is given the view, so window must be declared first to be constructed before
    // it.
    ProgressPresenter presenter{window, "Ambrel 1.1.1.113"};
};

TEST_F(ProgressPresenterTest, ARunFromBeginToEnd) {
    presenter.BeginRun("/home/ann/DVD");
    EXPECT_TRUE(window.shown);
    EXPECT_FALSE(window.mainEnabled);
    EXPECT_EQ(window.button, "Stop");
    EXPECT_TRUE(window.running);
    EXPECT_EQ(window.position, 0);
    EXPECT_EQ(window.caption, "0% Creating DVD");
    EXPECT_EQ(presenter.OutputFolder(), "/home/ann/DVD");

    // The percentage appears in both the caption and the application title.
    presenter.SetProgress(42);
    EXPECT_EQ(window.position, 42);
    EXPECT_EQ(window.caption, "42% Creating DVD");
    EXPECT_EQ(window.title, "42% Ambrel 1.1.1.113");
    // Values outside 0..100 are clamped: 170 shows as 100 and -1 as 0.
    presenter.SetProgress(170); // the bar keeps within 0..100
    EXPECT_EQ(window.caption, "100% Creating DVD");
    presenter.SetProgress(-1);
    EXPECT_EQ(window.position, 0);

    presenter.ResetBar();
    // On success the button turns to Close and the caption and title return to the plain title,
    // while the main window stays disabled.
    presenter.EndRun(false); // a success: the window stays to open the folder
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.button, "Close");
    EXPECT_FALSE(window.running);
    EXPECT_EQ(window.caption, "Ambrel 1.1.1.113");
    EXPECT_EQ(window.title, "Ambrel 1.1.1.113");
    EXPECT_FALSE(window.mainEnabled); // until the window closes
    presenter.PressClose();
    EXPECT_FALSE(window.shown);
    EXPECT_TRUE(window.mainEnabled);
    EXPECT_FALSE(presenter.StopRequested());
    EXPECT_EQ(presenter.OutputFolder(), "/home/ann/DVD"); // still known afterwards
}

// What each way of closing does while a run goes on and when it is over.
struct CloseCase {
    const char* name;
    bool running;
    // Pointer to the presenter method that each case calls.
    void (ProgressPresenter::*action)();
    bool stopAsked;
    bool shownAfter;
    bool mainEnabledAfter;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseRuleTest : public ProgressPresenterTest,
                      public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRuleTest, Rules) {
    const CloseCase& c = GetParam();
    presenter.BeginRun("/out");
    // Idle cases first finish a successful run, which leaves the window open with a Close button.
    if (!c.running)
        presenter.EndRun(false);
    (presenter.*c.action)();
    EXPECT_EQ(presenter.StopRequested(), c.stopAsked);
    EXPECT_EQ(window.shown, c.shownAfter);
    EXPECT_EQ(window.mainEnabled, c.mainEnabledAfter);
    // No close action changes Running(); only EndRun does.
    EXPECT_EQ(presenter.Running(), c.running); // only the run's end ends running
}

// While running, the Stop button asks for a stop but keeps the window, and Esc does nothing. The
// close box asks for a stop, hides the window and re-enables the main one. When idle, every action
// hides the window and requests nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRuleTest,
    ::testing::Values(
        CloseCase{"Stop button while running", true, &ProgressPresenter::PressClose, true, true,
                  false},
        CloseCase{"Esc while running", true, &ProgressPresenter::PressEscape, false, true, false},
        CloseCase{"close box while running", true, &ProgressPresenter::Close, true, false, true},
        CloseCase{"Close button when idle", false, &ProgressPresenter::PressClose, false, false,
                  true},
        CloseCase{"Esc when idle", false, &ProgressPresenter::PressEscape, false, false, true},
        CloseCase{"close box when idle", false, &ProgressPresenter::Close, false, false, true}));

// A stopped or failed run closes the window by itself; a new run forgets
// the old stop request.
TEST_F(ProgressPresenterTest, EndRunClosesAndANewRunStartsAfresh) {
    presenter.BeginRun("/out");
    presenter.RequestStop();
    // EndRun(true) marks a stopped or failed run, which hides the window and re-enables the main
    // window without waiting for Close.
    presenter.EndRun(true);
    EXPECT_FALSE(window.shown);
    EXPECT_TRUE(window.mainEnabled);
    EXPECT_EQ(window.caption, "Ambrel 1.1.1.113");
    // BeginRun clears the earlier stop request.
    presenter.BeginRun("/out2");
    EXPECT_FALSE(presenter.StopRequested());
    EXPECT_TRUE(window.shown);
}

} // namespace
} // namespace morvane::converter
