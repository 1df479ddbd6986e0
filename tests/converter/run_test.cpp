#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "converter/create_dvd_run.h"
#include "converter/load_presets.h"
#include "tests/converter/component_fixture.h"
#include "tests/converter/dvd_player.h"
#include "tests/converter/recording_user.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {

using morvane::test::TempFolder;
namespace {

namespace fs = std::filesystem;

class RunTest : public test::ComponentTest {
protected:
    void SetUp() override {
        const std::string presets =
            std::string(MORVANE_SOURCE_DIR) + "/converter/data/DVDProfile.xml";
        ASSERT_TRUE(LoadPresets(session.Presets(), presets, 1).ok);
        options.onOpticalDrive = [](const std::string&) { return false; };
        options.findBurner = [] { return std::string(); };
        options.playCompletionSound = [this] { ++chimes; };
    }
    void AddClips(int count) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i)
            files.push_back(ClipFile("title" + std::to_string(i) + ".mp4"));
        ASSERT_EQ(session.AddFiles(files, user).added, count);
    }
    RunOutcome RunInto(const std::string& folder, int32_t choice = kLaunchNothing) {
        run = std::make_unique<CreateDvdRun>(session, user, options);
        launchChoice = choice;
        return run->Run(folder, launchChoice);
    }
    // A program standing in for the burner: writes its arguments, one a line.
    std::string FakeBurner() {
        const std::string script = work_.Write(
            "bin/burner",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    static int CountIntermediates(const std::string& folder) {
        int count = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("movie_", 0) == 0 || name.rfind("menu_", 0) == 0 ||
                name == "zem_dvd_creater.xml")
                ++count;
        }
        return count;
    }
    static bool Empty(const std::string& folder) {
        std::error_code ec;
        return fs::is_empty(folder, ec);
    }

    ConverterSession session;
    test::RecordingUser user;
    RunOptions options;
    std::unique_ptr<CreateDvdRun> run;
    int32_t launchChoice = kLaunchNothing;
    int chimes = 0;
};

TEST_F(RunTest, NoTitles) {
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::NoTitles);
    EXPECT_EQ(user.MessageKeys(), std::vector<std::string>{"IDS_5"});
    EXPECT_TRUE(user.events.empty());
    EXPECT_FALSE(fs::exists(work_ / "out"));
}

TEST_F(RunTest, OutputFolderChecks) {
    AddClips(1);
    work_.Write("file", "x");
    struct Case {
        std::string folder;
        bool optical;
        RunOutcome outcome;
        std::string key;
    };
    for (const Case& c : {Case{"", false, RunOutcome::NoOutputFolder, "IDS_2"},
                          Case{work_ / "disc/DVD", true, RunOutcome::OutputOnOpticalDrive, "IDS_3"},
                          Case{work_ / "file/DVD", false, RunOutcome::OutputNotCreated, "IDS_4"}}) {
        SCOPED_TRACE(c.key);
        user.messages.clear();
        options.onOpticalDrive = [&](const std::string&) { return c.optical; };
        EXPECT_EQ(RunInto(c.folder), c.outcome);
        EXPECT_EQ(user.MessageKeys(), std::vector<std::string>{c.key});
        EXPECT_TRUE(user.events.empty());
    }
    EXPECT_FALSE(fs::exists(work_ / "disc")); // nothing is created on a disc
}

TEST_F(RunTest, ExistingVideoTsIsKeptWhenTheUserSaysNo) {
    AddClips(1);
    const std::string old = work_.Write("out/VIDEO_TS/VIDEO_TS.IFO", "old disc");
    user.answer = false;
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::VideoTsKept);
    EXPECT_EQ(user.questions, std::vector<std::string>{"IDS_10"});
    EXPECT_TRUE(user.events.empty());
    EXPECT_TRUE(fs::exists(old));
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
}

TEST_F(RunTest, NoPresetStopsWithoutAMessage) {
    AddClips(1);
    session.Presets().Clear();
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::NoPreset);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(user.events, std::vector<std::string>{"ended:close"});
}

TEST_F(RunTest, CancelledLaunchDialogKeepsTheNewChoice) {
    AddClips(1);
    user.chosenLaunch = kLaunchAutoStart;
    user.launchAccepted = false;
    EXPECT_EQ(RunInto(work_ / "out", kLaunchWait), RunOutcome::LaunchCancelled);
    EXPECT_EQ(launchChoice, kLaunchAutoStart);
    EXPECT_EQ(user.events, std::vector<std::string>{"ended:close"});
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
}

TEST_F(RunTest, FailedBuildShowsItsMessage) {
    AddClips(1);
    work_.Write("out/VIDEO_TS", "a file where the folder belongs");
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::Failed);
    EXPECT_EQ(run->SaveResult(), S_FALSE);
    EXPECT_EQ(user.questions, std::vector<std::string>{"IDS_10"});
    EXPECT_EQ(user.MessageKeys(), std::vector<std::string>{"IDS_9"});
    EXPECT_EQ(user.events, (std::vector<std::string>{"started", "ended:close"}));
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
    EXPECT_EQ(chimes, 0);
}

// Stop at the first progress event: the build ends, the intermediate files
// and the emptied temporary folder go, and nothing is reported.
TEST_F(RunTest, StopEndsTheBuildQuietly) {
    AddClips(2);
    RunOutcome second = RunOutcome::Created;
    user.stopWhen = [&] {
        if (user.progress.size() == 1)
            second = run->Run(work_ / "again", launchChoice); // held back while running
        return !user.progress.empty();
    };
    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::Stopped);
    EXPECT_EQ(second, RunOutcome::Busy);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(user.events, (std::vector<std::string>{"started", "ended:close"}));
    EXPECT_FALSE(fs::exists(work_ / "out/Temp_DoNotDelete"));
    EXPECT_EQ(CountIntermediates(work_ / "out"), 0);
    EXPECT_TRUE(Empty(work_ / "out/VIDEO_TS"));
    EXPECT_FALSE(fs::exists(work_ / "again"));
    EXPECT_EQ(chimes, 0);
}

// One title: no menu; the burner gets the folder (with its space) and both
// words; a temporary folder that cannot be made is replaced by the output
// folder, and the run still succeeds.
TEST_F(RunTest, OneTitleStartsTheBurner) {
    AddClips(1);
    const std::string folder = work_ / "My DVD";
    const std::string blocker = work_.Write("My DVD/Temp_DoNotDelete", "in the way");
    const std::string burner = FakeBurner();
    options.findBurner = [&] { return burner; };
    user.chosenLaunch = kLaunchAutoStart;

    EXPECT_EQ(RunInto(folder, kLaunchNothing), RunOutcome::BurnerStarted);
    EXPECT_EQ(run->WizardType(), 0);
    EXPECT_EQ(run->TempFolder(), folder);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(user.events, (std::vector<std::string>{"started", "ended:close"}));
    ASSERT_FALSE(user.progress.empty());
    EXPECT_EQ(user.progress.back(), 100);
    EXPECT_EQ(chimes, 0);

    std::optional<morvane::process::Child> child = run->TakeBurner();
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->Wait().Success());
    std::ifstream args(burner + ".args");
    std::stringstream text;
    text << args.rdbuf();
    EXPECT_EQ(text.str(), folder + "\nfromapp\nautostart\n");

    EXPECT_TRUE(fs::is_regular_file(blocker));
    EXPECT_EQ(CountIntermediates(folder), 0);
    test::PlayReport play = test::PlayDvdFolder(folder);
    EXPECT_TRUE(play.opened) << play.error;
    EXPECT_EQ(play.titles, 1);
    EXPECT_FALSE(play.menuShown);
    EXPECT_GT(play.titleBlocks, 0) << play.error;
}

// Two titles: a menu; a burner that cannot be started leaves the success
// message; a temporary folder with the user's own file in it stays.
TEST_F(RunTest, TwoTitlesGetAMenu) {
    AddClips(2);
    const std::string folder = work_ / "out";
    const std::string keep = work_.Write("out/Temp_DoNotDelete/keep.txt", "mine");
    const std::string notAProgram = work_.Write("bin/burner", "not executable");
    fs::permissions(notAProgram, fs::perms::owner_read | fs::perms::owner_write);
    options.findBurner = [&] { return notAProgram; };
    user.chosenLaunch = kLaunchWait;

    EXPECT_EQ(RunInto(folder), RunOutcome::Created);
    EXPECT_EQ(run->WizardType(), 1);
    EXPECT_EQ(run->TempFolder(), folder + "/Temp_DoNotDelete");
    EXPECT_EQ(user.MessageKeys(), (std::vector<std::string>{"IDS_11", "IDS_6"}));
    EXPECT_EQ(user.events, (std::vector<std::string>{"started", "ended:open"}));
    ASSERT_GE(user.progress.size(), 2u);
    EXPECT_EQ(user.progress[user.progress.size() - 2], 100);
    EXPECT_EQ(user.progress.back(), 0);
    EXPECT_EQ(chimes, 1);

    EXPECT_TRUE(fs::is_regular_file(keep));
    EXPECT_EQ(CountIntermediates(folder + "/Temp_DoNotDelete"), 0);
    test::PlayReport play = test::PlayDvdFolder(folder);
    EXPECT_TRUE(play.opened) << play.error;
    EXPECT_EQ(play.titles, 2);
    EXPECT_TRUE(play.menuShown);
    EXPECT_GE(play.menuButtons, 2);
    EXPECT_GT(play.titleBlocks, 0) << play.error;
}

} // namespace
} // namespace morvane::converter
