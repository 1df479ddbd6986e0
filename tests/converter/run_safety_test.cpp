// Runs that must lose nothing: a folder another run holds (or one inside or
// around it), inputs inside the folders a run clears, leftovers of a killed
// run, a VIDEO_TS that links elsewhere, a Temp_DoNotDelete the run cannot
// make its working folder in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "converter/output_lock.h"
#include "tests/converter/run_fixture.h"
#include "tests/support/path_state.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using shell::TextId;
using test::RunTest;
using Ids = std::vector<TextId>;

// While another run holds the output folder nothing is asked, touched or
// deleted: the run is refused at once.
TEST_F(RunTest, FolderHeldByAnotherRunIsRefusedAtOnce) {
    AddClips(1);
    const std::string finished = work_.Write("out/VIDEO_TS/VIDEO_TS.IFO", "the other run's disc");
    const std::string pictures =
        work_.Write("out/Temp_DoNotDelete/ambrel-run-other1/zem_dvd_menu_page_0.png", "in use");
    OutputFolderLock other(work_ / "out");
    ASSERT_EQ(other.GetState(), OutputFolderLock::State::Held);

    EXPECT_EQ(RunInto(work_ / "out"), RunOutcome::OutputFolderBusy);
    EXPECT_EQ(user.MessageIds(), Ids{texts::kOutputFolderBusy});
    EXPECT_EQ(user.messages[0].file, work_ / "out");
    EXPECT_TRUE(user.questions.empty());
    EXPECT_TRUE(user.events.empty());
    EXPECT_EQ(test::ReadFile(finished), "the other run's disc");
    EXPECT_EQ(test::ReadFile(pictures), "in use");
}

// Inputs the run would delete or overwrite are refused before anything is
// deleted, each named.
TEST_F(RunTest, InputsInsideTheOutputAreRefusedBeforeAnythingIsDeleted) {
    const std::string out = work_ / "out";
    const std::string inVideoTs = out + "/VIDEO_TS/clip.mp4";
    const std::string likeIntermediate = out + "/Temp_DoNotDelete/movie_1.mpg";
    for (const std::string& path : {inVideoTs, likeIntermediate}) {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(ClipFile("clip.mp4"), path);
    }
    ASSERT_EQ(session.AddFiles({ClipFile("title0.mp4"), inVideoTs, likeIntermediate}, user).added,
              3);

    EXPECT_EQ(RunInto(out), RunOutcome::InputsInOutput);
    EXPECT_EQ(user.MessageIds(), (Ids{texts::kInputInsideOutput, texts::kInputInsideOutput}));
    EXPECT_EQ(user.messages[0].file, inVideoTs);
    EXPECT_EQ(user.messages[1].file, likeIntermediate);
    EXPECT_NE(user.messages[0].text.find("Nothing was deleted"), std::string::npos);
    EXPECT_TRUE(user.questions.empty()); // not even the VIDEO_TS question
    EXPECT_EQ(test::ReadFile(inVideoTs), test::ReadFile(ClipFile("clip.mp4")));
    EXPECT_EQ(test::ReadFile(likeIntermediate), test::ReadFile(ClipFile("clip.mp4")));
}

// A run killed before its clean-up left its folder of intermediate files;
// the next run into the same folder removes it and cleans up after itself.
TEST_F(RunTest, LeftoversOfAKilledRunGo) {
    AddClips(1);
    const std::string out = work_ / "out";
    work_.Write("out/Temp_DoNotDelete/ambrel-run-k1ll3d/movie_0.mpg", "stale");
    work_.Write("out/Temp_DoNotDelete/ambrel-run-k1ll3d/.movie_1.mpg.99.1.part", "stale");
    work_.Write("out/Temp_DoNotDelete/ambrel-run-k1ll3d/zem_dvd_menu_page_0.png", "stale");

    EXPECT_EQ(RunInto(out), RunOutcome::Created);
    EXPECT_FALSE(fs::exists(out + "/Temp_DoNotDelete"));
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
}

// A VIDEO_TS that is a link to another folder: whatever the build does with
// it, the folder it points to keeps its files.
TEST_F(RunTest, LinkedVideoTsIsNeverEmptiedThroughTheLink) {
    AddClips(1);
    const std::string precious = work_.Write("elsewhere/family.mp4", "precious");
    const std::string ifo = work_.Write("elsewhere/VIDEO_TS.IFO", "an older disc");
    fs::create_directories(work_ / "out");
    fs::create_directory_symlink(work_ / "elsewhere", work_ / "out/VIDEO_TS");

    const RunOutcome outcome = RunInto(work_ / "out");
    EXPECT_TRUE(outcome == RunOutcome::Failed || outcome == RunOutcome::Created)
        << Describe(outcome);
    EXPECT_EQ(test::ReadFile(precious), "precious");
    EXPECT_TRUE(fs::exists(ifo));
    EXPECT_TRUE(fs::is_symlink(work_ / "out/VIDEO_TS"));
}

// A run into a folder inside the one another run holds, or around it, is
// refused at once, as into the same folder; nothing is made for it.
TEST_F(RunTest, FoldersNestedWithARunningRunAreRefused) {
    AddClips(1);
    fs::create_directories(work_ / "X/VIDEO_TS");
    {
        OutputFolderLock other(work_ / "X");
        ASSERT_EQ(other.GetState(), OutputFolderLock::State::Held);
        EXPECT_EQ(RunInto(work_ / "X/sub/disc"), RunOutcome::OutputFolderBusy);
        EXPECT_FALSE(fs::exists(work_ / "X/sub"));
    }
    {
        OutputFolderLock other(work_ / "X/VIDEO_TS");
        ASSERT_EQ(other.GetState(), OutputFolderLock::State::Held);
        EXPECT_EQ(RunInto(work_ / "X"), RunOutcome::OutputFolderBusy);
    }
    EXPECT_EQ(user.MessageIds(), (Ids{texts::kOutputFolderBusy, texts::kOutputFolderBusy}));
    EXPECT_NE(user.messages[0].text.find(fs::canonical(work_ / "X").string() +
                                         ", which contains this folder"),
              std::string::npos)
        << user.messages[0].text;
    EXPECT_TRUE(user.questions.empty());
    EXPECT_TRUE(user.events.empty());
}

// A Temp_DoNotDelete the run cannot make its own working folder in: the run
// fails before anything is written, naming the path and the reason; the
// user's files in the output folder named like intermediate files, and the
// thing in Temp_DoNotDelete's place, stay exactly as they were.
struct TempCase {
    const char* name;
    std::function<void(const test::TempFolder&, const std::string& temp)> make;
    const char* reason;
};

void PrintTo(const TempCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableTempFolderTest : public RunTest, public ::testing::WithParamInterface<TempCase> {};

TEST_P(UnusableTempFolderTest, RunStopsAndTouchesNothing) {
    AddClips(2);
    const std::string out = work_ / "out";
    const std::string temp = out + "/Temp_DoNotDelete";
    std::vector<std::string> paths = {out, temp, work_ / "elsewhere"};
    for (const char* name : {"movie_0.mpg", "menu_0.mpg", "zem_dvd_creater.xml"})
        paths.push_back(work_.Write(std::string("out/") + name, std::string("user's ") + name));
    paths.push_back(work_.Write("elsewhere/movie_0.mpg", "user's elsewhere"));
    GetParam().make(work_, temp);
    std::vector<morvane::test::PathState> before;
    for (const std::string& path : paths)
        before.push_back(morvane::test::PathState::Of(path));

    EXPECT_EQ(RunInto(out), RunOutcome::Failed);
    ASSERT_EQ(user.MessageIds(), Ids{texts::kCreateFailed});
    EXPECT_NE(user.messages[0].text.find(temp + ": "), std::string::npos) << user.messages[0].text;
    EXPECT_NE(user.messages[0].text.find(GetParam().reason), std::string::npos)
        << user.messages[0].text;
    EXPECT_FALSE(fs::exists(out + "/VIDEO_TS"));
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(morvane::test::PathState::Of(paths[i]) == before[i]) << paths[i];
    ::chmod(temp.c_str(), 0755); // so the test folder can go
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableTempFolderTest,
    ::testing::Values(TempCase{"File",
                               [](const test::TempFolder& w, const std::string&) {
                                   w.Write("out/Temp_DoNotDelete", "user's file");
                               },
                               "is a file"},
                      TempCase{"DanglingLink",
                               [](const test::TempFolder& w, const std::string& temp) {
                                   fs::create_symlink(w / "nowhere", temp);
                               },
                               "is a link"},
                      TempCase{"LinkToAFolder",
                               [](const test::TempFolder& w, const std::string& temp) {
                                   fs::create_directory_symlink(w / "elsewhere", temp);
                               },
                               "is a link"},
                      TempCase{"Fifo",
                               [](const test::TempFolder&, const std::string& temp) {
                                   ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0);
                               },
                               "is a FIFO"},
                      TempCase{"ReadOnlyFolder",
                               [](const test::TempFolder& w, const std::string& temp) {
                                   w.Write("out/Temp_DoNotDelete/kept.txt", "user's");
                                   ASSERT_EQ(::chmod(temp.c_str(), 0555), 0);
                               },
                               "read-only"}));

} // namespace
} // namespace morvane::converter
