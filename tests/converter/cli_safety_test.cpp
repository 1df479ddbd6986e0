// ambrel-cli under signals and beside other runs: a stopped run leaves no
// intermediate file and no process; a run started under nohup outlives a
// hang-up; two runs into one folder, or into folders inside one another, do
// not destroy each other; a killed run's leftovers go with the next run; a
// damaged settings file is kept aside and the run goes on.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <ostream>

#include "converter/texts.h"
#include "tests/converter/cli_fixture.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using morvane::test::ReadFile;
using test::BackgroundCli;
using test::CliRun;
using test::CliTest;

// Nothing of the build is left in the output folder: no intermediate file,
// no temporary folder, only empty folders.
void ExpectNoLeftovers(const std::string& out) {
    EXPECT_FALSE(fs::exists(out + "/Temp_DoNotDelete"));
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(out, ec))
        EXPECT_TRUE(entry.is_directory()) << "left behind: " << entry.path();
}

struct SignalCase {
    int signal;
    int exitCode;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << strsignal(c.signal);
}

class CliSignalTest : public CliTest, public ::testing::WithParamInterface<SignalCase> {};

// Ctrl+C, a closed terminal or SIGTERM during the build, sent to the whole
// process group as a terminal does: the run stops, removes its files, and
// exits 128 + the signal's number.
TEST_P(CliSignalTest, StopsCleanly) {
    const std::string clip = ClipFile("long.mp4", {.seconds = 20.0, .size = "320x240"});
    const std::string out = work_ / "out";
    BackgroundCli cli({"create", "--output", out, clip, clip});
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(cli.WaitUntil(test::UnderWay)) << cli.Err();
    ASSERT_EQ(::kill(-cli.Group(), GetParam().signal), 0);
    const morvane::process::ExitStatus status = cli.Finish();
    EXPECT_TRUE(status.exited) << status.Describe() << "\n" << cli.Err();
    EXPECT_EQ(status.code, GetParam().exitCode) << cli.Err();
    EXPECT_NE(cli.Err().find("stopped; the intermediate files are removed"), std::string::npos)
        << cli.Err();

    EXPECT_EQ(::kill(-cli.Group(), 0), -1);
    EXPECT_EQ(errno, ESRCH) << "a process of the run outlived it";
    ExpectNoLeftovers(out);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliSignalTest,
                         ::testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGHUP, 129},
                                           SignalCase{SIGTERM, 143}));

// Started with hang-ups ignored (nohup), a run goes on through a hang-up of
// its whole process group, as a closed terminal sends it, and makes its disc.
TEST_F(CliTest, RunUnderNohupOutlivesAHangUp) {
    const std::string clip = ClipFile("long.mp4", {.seconds = 20.0, .size = "320x240"});
    const std::string out = work_ / "out";
    BackgroundCli cli({"create", "--output", out, clip}, {}, {"nohup"});
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(cli.WaitUntil(test::UnderWay)) << cli.Err();
    ASSERT_EQ(::kill(-cli.Group(), SIGHUP), 0);
    const morvane::process::ExitStatus status = cli.Finish();
    EXPECT_TRUE(status.Success()) << status.Describe() << "\n" << cli.Err();
    EXPECT_EQ(cli.Err().find("stopped"), std::string::npos) << cli.Err();
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_FALSE(fs::exists(out + "/Temp_DoNotDelete"));
}

// Runs into folders inside one another, in either order: the second is
// refused at once and makes nothing; the first makes its disc.
struct NestedRunCase {
    const char* name;
    const char* first;  // output folder of the running run
    const char* second; // output folder of the run started meanwhile
};

void PrintTo(const NestedRunCase& c, std::ostream* os) {
    *os << c.name;
}

class CliNestedRunTest : public CliTest, public ::testing::WithParamInterface<NestedRunCase> {};

TEST_P(CliNestedRunTest, SecondRunIsRefused) {
    const std::string clip = ClipFile("long.mp4", {.seconds = 20.0, .size = "320x240"});
    const std::string first = work_ / GetParam().first;
    const std::string second = work_ / GetParam().second;
    fs::create_directories(work_ / "X");
    fs::create_directory_symlink(work_ / "X", work_ / "L");
    BackgroundCli running({"create", "--output", first, clip});
    ASSERT_TRUE(running.Started());
    ASSERT_TRUE(running.WaitUntil(test::UnderWay)) << running.Err();
    // Held mid-run, so that it cannot end before the second run asks.
    ASSERT_EQ(::kill(-running.Group(), SIGSTOP), 0);
    const bool existed = fs::exists(second);

    CliRun refused = Cli({"create", "--yes", "--output", second, ClipFile("clip.mp4")});
    ASSERT_EQ(::kill(-running.Group(), SIGCONT), 0);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find(shell::Text(texts::kOutputFolderBusy)), std::string::npos)
        << refused.err;
    EXPECT_EQ(fs::exists(second), existed);

    const morvane::process::ExitStatus status = running.Finish();
    EXPECT_TRUE(status.Success()) << status.Describe() << "\n" << running.Err();
    EXPECT_TRUE(fs::exists(first + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_FALSE(fs::exists(first + "/Temp_DoNotDelete"));
    const test::ToolRun lsdvd = test::RunTool({"lsdvd", first});
    EXPECT_EQ(lsdvd.exitCode, 0) << lsdvd.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliNestedRunTest,
                         ::testing::Values(NestedRunCase{"AroundTheRunningOne", "X/VIDEO_TS", "X"},
                                           NestedRunCase{"InsideTheRunningOne", "X", "L/sub"}));

// A second run into a folder where a run is going on is refused at once and
// touches nothing; the first run finishes its disc.
TEST_F(CliTest, SecondRunIntoTheSameFolderIsRefused) {
    const std::string clip = ClipFile("long.mp4", {.seconds = 20.0, .size = "320x240"});
    const std::string out = work_ / "out";
    BackgroundCli first({"create", "--output", out, clip, ClipFile("clip.mp4")});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitUntil(test::UnderWay)) << first.Err();
    // Held mid-run, so that it cannot end before the second run asks.
    ASSERT_EQ(::kill(-first.Group(), SIGSTOP), 0);

    CliRun second = Cli({"create", "--yes", "--output", out, ClipFile("clip.mp4")});
    ASSERT_EQ(::kill(-first.Group(), SIGCONT), 0);
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_NE(second.err.find(out + ": " + shell::Text(texts::kOutputFolderBusy)),
              std::string::npos)
        << second.err;

    const morvane::process::ExitStatus status = first.Finish();
    EXPECT_TRUE(status.Success()) << status.Describe() << "\n" << first.Err();
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
    const test::ToolRun lsdvd = test::RunTool({"lsdvd", out});
    EXPECT_NE(lsdvd.output.find("Title: 02"), std::string::npos) << lsdvd.output; // both titles
    EXPECT_FALSE(fs::exists(out + "/Temp_DoNotDelete"));
}

// A run killed outright cannot clean up; the next run into the folder
// removes what it left and makes its disc.
TEST_F(CliTest, KilledRunsLeftoversGoWithTheNextRun) {
    const std::string clip = ClipFile("long.mp4", {.seconds = 20.0, .size = "320x240"});
    const std::string out = work_ / "out";
    BackgroundCli killed({"create", "--output", out, clip});
    ASSERT_TRUE(killed.Started());
    ASSERT_TRUE(killed.WaitUntil(test::UnderWay)) << killed.Err();
    ASSERT_EQ(::kill(-killed.Group(), SIGKILL), 0);
    killed.Finish();
    int runFolders = 0;
    for (const auto& entry : fs::directory_iterator(out + "/Temp_DoNotDelete"))
        runFolders += entry.path().filename().string().rfind("ambrel-run-", 0) == 0 ? 1 : 0;
    ASSERT_EQ(runFolders, 1);

    CliRun next = Cli({"create", "--yes", "--output", out, ClipFile("clip.mp4")});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_FALSE(fs::exists(out + "/Temp_DoNotDelete"));
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
}

// A settings file that is not a database: the run says where it is and
// where it was kept, and goes on with the defaults.
TEST_F(CliTest, DamagedSettingsFileIsKeptAsideAndTheRunGoesOn) {
    const std::string registry = work_ / "registry";
    const std::string hive = work_.Write("registry/user.db", std::string(8192, '\x5a'));
    const std::string out = work_ / "out";
    CliRun run = Cli({"create", "--output", out, ClipFile("clip.mp4")},
                     {"MORVANE_REGISTRY_DIR=" + registry});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Your settings file " + hive + " was damaged"), std::string::npos)
        << run.err;
    std::string aside;
    for (const auto& entry : fs::directory_iterator(registry)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("user.db.damaged-", 0) == 0)
            aside = entry.path().string();
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(run.err.find(aside), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(aside), std::string(8192, '\x5a'));
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
}

} // namespace
} // namespace morvane::converter
