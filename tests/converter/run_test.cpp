#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "tests/converter/dvd_player.h"
#include "tests/converter/run_fixture.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using shell::TextId;
using test::RunTest;
using Ids = std::vector<TextId>;

// With no clips added, the run refuses with kNoTitles, raises no event and does not even create
// the output folder.
TEST_F(RunTest, NoTitles) {
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::NoTitles);
    EXPECT_EQ(user.MessageIds(), Ids{texts::kNoTitles});
    EXPECT_TRUE(user.events.empty());
    EXPECT_FALSE(fs::exists(work_ / "out"));
}

TEST_F(RunTest, OutputFolderChecks) {
    AddClips(1);
    work_.Write("file", "x");
    // `optical` is what the onOpticalDrive hook answers for this case; `id` is the one message
    // expected.
    struct Case {
        std::string folder;
        bool optical;
        RunOutcome outcome;
        TextId id;
    };
    // The cases are an empty folder string, a folder the hook calls optical, and a folder under
    // the regular file "file", which cannot be created.
    for (const Case& c : {Case{"", false, RunOutcome::NoOutputFolder, texts::kNoOutputFolder},
                          Case{work_ / "disc/DVD", true, RunOutcome::OutputOnOpticalDrive,
                               texts::kOutputOnOpticalDrive},
                          Case{work_ / "file/DVD", false, RunOutcome::OutputNotCreated,
                               texts::kOutputFolderNotCreated}}) {
        // The text key names the failing case in the gtest output.
        SCOPED_TRACE(std::string(c.id.key));
        // MessageIds compares the whole list, so the messages of the previous case must go first.
        user.messages.clear();
        // The hook is reset on each pass, so only the optical case answers true.
        options.onOpticalDrive = [&](const std::string&) { return c.optical; };
        EXPECT_EQ(RunInto(c.folder), c.outcome);
        EXPECT_EQ(user.MessageIds(), Ids{c.id});
        EXPECT_TRUE(user.events.empty());
    }
    // The optical check therefore comes before the output folder is made.
    EXPECT_FALSE(fs::exists(work_ / "disc")); // nothing is created on a disc
}

// The user declines the kReplaceVideoTs question, so the old VIDEO_TS.IFO stays and no temporary
// folder is made.
TEST_F(RunTest, ExistingVideoTsIsKeptWhenTheUserSaysNo) {
    AddClips(1);
    const std::string old = work_.Write("out/VIDEO_TS/VIDEO_TS.IFO", "old disc");
    user.answer = false;
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::VideoTsKept);
    EXPECT_EQ(user.questions, Ids{texts::kReplaceVideoTs});
    EXPECT_TRUE(user.events.empty());
    EXPECT_TRUE(fs::exists(old));
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
}

// With the preset list cleared, the run stops silently and the progress window never shows.
TEST_F(RunTest, NoPresetStopsWithoutAMessage) {
    AddClips(1);
    session.Presets().Clear();
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::NoPreset);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.events.empty());
    EXPECT_FALSE(user.progress.Visible());
}

// The launch dialog is cancelled, yet the choice made in it (AutoStart, not the Wait passed in) is
// kept in launchChoice.
TEST_F(RunTest, CancelledLaunchDialogKeepsTheNewChoice) {
    AddClips(1);
    user.chosenLaunch = kLaunchAutoStart;
    user.launchAccepted = false;
    EXPECT_EQ(RunInto(work_ / "out", kLaunchWait), RunOutcome::LaunchCancelled);
    EXPECT_EQ(launchChoice, kLaunchAutoStart);
    EXPECT_TRUE(user.events.empty());
    EXPECT_FALSE(user.progress.Visible());
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
}

// A failed build says so and why: the component's description of the
// failing step, or at least its answer.
TEST_F(RunTest, FailedBuildShowsItsMessageWithTheCause) {
    AddClips(1);
    // A regular file named VIDEO_TS makes the build fail after the replace question has been
    // answered.
    work_.Write("out/VIDEO_TS", "a file where the folder belongs");
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::Failed);
    EXPECT_EQ(run->SaveResult(), S_FALSE);
    EXPECT_EQ(user.questions, Ids{texts::kReplaceVideoTs});
    EXPECT_EQ(user.MessageIds(), Ids{texts::kCreateFailed});
    // The message reads as the kCreateFailed text, a blank line, then the cause.
    const std::string head = shell::Text(texts::kCreateFailed) + "\n\n";
    // rfind with position 0 checks that the text starts with `head`.
    ASSERT_EQ(user.messages[0].text.rfind(head, 0), 0u) << user.messages[0].text;
    // Something must follow the head, so an empty cause would fail here.
    EXPECT_GT(user.messages[0].text.size(), head.size());
    EXPECT_EQ(user.messages[0].text.substr(head.size()), run->FailureCause());
    // The single "started" event shows the build began before it failed.
    EXPECT_EQ(user.events, std::vector<std::string>{"started"});
    EXPECT_FALSE(user.progress.Visible());
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
    EXPECT_EQ(chimes, 0);
}

// Stop at the first progress event: the build ends, the intermediate files
// and the emptied temporary folder go, and nothing is reported.
TEST_F(RunTest, StopEndsTheBuildQuietly) {
    AddClips(2);
    // This starts as Created, so the Busy check fails if the nested Run is never reached.
    RunOutcome second = RunOutcome::Created;
    // The hook is polled as progress positions arrive; it fires once two positions have been
    // recorded.
    user.stopWhen = [&] {
        if (user.positions.size() == 2)
            second = run->Run(work_ / "again", launchChoice); // held back while running
        return user.positions.size() >= 2;
    };
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::Stopped);
    EXPECT_EQ(second, RunOutcome::Busy);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(user.events, std::vector<std::string>{"started"});
    EXPECT_FALSE(user.progress.Visible());
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
    // Neither intermediates in the output folder nor files in VIDEO_TS survive the stop.
    EXPECT_EQ(CountIntermediates(work_ / "out"), 0);
    EXPECT_TRUE(Empty(work_ / "out/VIDEO_TS"));
    // The nested run made nothing of its own.
    EXPECT_FALSE(fs::exists(work_ / "again"));
    EXPECT_EQ(chimes, 0);
}

// The Stop button of the progress window stops the build the same way.
TEST_F(RunTest, StopButtonStopsTheBuild) {
    AddClips(1);
    // Returning false leaves the stopping to the pressed button alone.
    user.stopWhen = [&] {
        if (user.positions.size() == 2)
            user.progress.PressClose(); // reads "Stop" while running
        return false;
    };
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::Stopped);
    EXPECT_TRUE(user.messages.empty());
    // Once the build is over, the button's caption goes back to "Close".
    EXPECT_EQ(user.progress.CloseCaption(), "Close");
    EXPECT_FALSE(user.progress.Visible());
    EXPECT_EQ(CountIntermediates(work_ / "out"), 0);
}

// One title: no menu; the burner gets the folder (with its space) and both
// words; the intermediate files went into a run folder of their own.
TEST_F(RunTest, OneTitleStartsTheBurner) {
    AddClips(1);
    // The space in the name checks that the folder reaches the burner as a single argument.
    const std::string folder = work_ / "My DVD";
    // The script writes each argument on its own line to "<script>.args", so the exact argument
    // list can be read back.
    const std::string burner = work_.Write(
        "bin/burner", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    // Only with execute permission can the script be started as the burner.
    fs::permissions(burner, fs::perms::owner_all);
    options.findBurner = [&] { return burner; };
    // The dialog's AutoStart overrides the kLaunchNothing passed to RunInto, which shows up as the
    // "autostart" argument.
    user.chosenLaunch = kLaunchAutoStart;

    EXPECT_EQ(RunInto(folder, kLaunchNothing), RunOutcome::BurnerStarted);
    EXPECT_EQ(run->WizardType(), 0);
    // rfind with position 0 checks that the run folder starts with
    // folder/Temp_DoNotDelete/ambrel-run-.
    EXPECT_EQ(run->TempFolder().rfind(folder + "/Temp_DoNotDelete/ambrel-run-", 0), 0u)
        << run->TempFolder();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(user.events, std::vector<std::string>{"started"});
    EXPECT_FALSE(user.progress.Visible());
    ASSERT_FALSE(user.positions.empty());
    EXPECT_EQ(user.positions.back(), 100);
    EXPECT_EQ(chimes, 0);

    // Waiting on the child makes sure the script has written its args file before it is read.
    std::optional<morvane::process::Child> child = run->TakeBurner();
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->Wait().Success());
    EXPECT_EQ(test::ReadFile(burner + ".args"), folder + "\nfromapp\nautostart\n");

    EXPECT_FALSE(fs::exists(folder + "/Temp_DoNotDelete"));
    EXPECT_EQ(CountIntermediates(folder), 0);
    // Opening the result with the test player checks one title, no menu, and title data present.
    test::PlayReport play = test::PlayDvdFolder(folder);
    EXPECT_TRUE(play.opened) << play.error;
    EXPECT_EQ(play.titles, 1);
    EXPECT_FALSE(play.menuShown);
    EXPECT_GT(play.titleBlocks, 0) << play.error;
}

// Two titles: a menu; a burner that cannot be started leaves the success
// message; a temporary folder with the user's own file in it stays; the
// progress window stays open at the end, showing "Close".
TEST_F(RunTest, TwoTitlesGetAMenu) {
    AddClips(2);
    const std::string folder = work_ / "out";
    // A user file in Temp_DoNotDelete keeps that folder alive; only the run's own subfolder may
    // go.
    const std::string keep = work_.Write("out/Temp_DoNotDelete/keep.txt", "mine");
    // The file lacks execute permission, so starting the burner fails without failing the run.
    const std::string notAProgram = work_.Write("bin/burner", "not executable");
    fs::permissions(notAProgram, fs::perms::owner_read | fs::perms::owner_write);
    options.findBurner = [&] { return notAProgram; };
    user.chosenLaunch = kLaunchWait;

    EXPECT_EQ(RunInto(folder), RunOutcome::Created);
    EXPECT_EQ(run->WizardType(), 1);
    EXPECT_EQ(run->TempFolder().rfind(folder + "/Temp_DoNotDelete/ambrel-run-", 0), 0u)
        << run->TempFolder();
    // The burner failure is reported before the success message.
    EXPECT_EQ(user.MessageIds(), (Ids{texts::kBurnerNotStarted, texts::kDvdCreated}));
    EXPECT_EQ(user.events, std::vector<std::string>{"started"});
    EXPECT_TRUE(user.progress.Visible());
    EXPECT_FALSE(user.progress.Running());
    EXPECT_EQ(user.progress.CloseCaption(), "Close");
    EXPECT_EQ(user.progress.Folder(), folder);
    ASSERT_GE(user.positions.size(), 2u);
    // The last two positions show the bar reaching 100 and then being reset to 0.
    EXPECT_EQ(user.positions[user.positions.size() - 2], 100);
    EXPECT_EQ(user.positions.back(), 0);
    // A successful build chimes exactly once.
    EXPECT_EQ(chimes, 1);

    EXPECT_TRUE(fs::is_regular_file(keep));
    EXPECT_FALSE(fs::exists(run->TempFolder()));
    EXPECT_EQ(CountIntermediates(folder + "/Temp_DoNotDelete"), 0);
    test::PlayReport play = test::PlayDvdFolder(folder);
    EXPECT_TRUE(play.opened) << play.error;
    EXPECT_EQ(play.titles, 2);
    EXPECT_TRUE(play.menuShown);
    EXPECT_GE(play.menuButtons, 2);
    EXPECT_GT(play.titleBlocks, 0) << play.error;
}

// The estimate is held against the discs before anything is built: above
// a dual-layer DVD the run is refused with the numbers; above a single
// layer the user is asked.
struct SizeCase {
    const char* name;
    double singleLayerKB;
    double dualLayerKB;
    RunOutcome outcome;
    Ids messages;
    Ids questions;
};

// Gives gtest a readable case name instead of a byte dump.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class RunSizeTest : public RunTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RunSizeTest, DiscCapacity) {
    AddClips(1);
    // Capacities of a few KB make the single clip's estimate exceed them.
    options.singleLayerKB = GetParam().singleLayerKB;
    options.dualLayerKB = GetParam().dualLayerKB;
    // This declines the dual-layer question when it is asked.
    user.answer = false;
    EXPECT_EQ(RunInto(work_ / "out"), GetParam().outcome);
    EXPECT_EQ(user.MessageIds(), GetParam().messages);
    EXPECT_EQ(user.questions, GetParam().questions);
    EXPECT_TRUE(user.events.empty());
    // A run refused on size builds no VIDEO_TS.
    EXPECT_FALSE(fs::exists(work_ / "out/VIDEO_TS"));
    // The text names the estimate and the capacity it exceeds.
    const char separator = UserDecimalSeparator();
    // A refusal puts the numbers in the message; the question case puts them in the question text.
    const std::string text =
        user.messages.empty() ? user.questionTexts.at(0) : user.messages.at(0).text;
    EXPECT_NE(text.find(SizeText(run->EstimateKB(), separator)), std::string::npos) << text;
    // A refusal names the dual-layer capacity it exceeds; a question names the single-layer one.
    const double capacity =
        user.messages.empty() ? GetParam().singleLayerKB : GetParam().dualLayerKB;
    EXPECT_NE(text.find(SizeText(static_cast<int64_t>(capacity), separator)), std::string::npos)
        << text;
}

// At 5 and 10 KB both discs are exceeded, giving TooBigForDisc; at 10 KB and 1e12 KB only the
// single layer is, so the user is asked and declines.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunSizeTest,
    ::testing::Values(SizeCase{"beyond a dual layer", 5, 10, RunOutcome::TooBigForDisc,
                               Ids{texts::kTooBigForDisc}, Ids{}},
                      SizeCase{"beyond a single layer", 10, 1e12, RunOutcome::DualLayerDeclined,
                               Ids{}, Ids{texts::kNeedsDualLayer}}));

} // namespace
} // namespace morvane::converter
