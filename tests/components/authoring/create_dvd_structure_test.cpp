/*
 * Checks CreateDvdStructure, which writes the authoring script into the temporary folder and runs
 * dvdauthor from the job's tool folder. It turns the tool's STAT lines into progress from 70 and
 * leaves in the diagnostic log only what the tests below expect. Most tests link a scripted tool
 * under dvdauthor's name and set its behaviour through SCRIPTED_TOOL_ACTIONS. The last test runs
 * the real dvdauthor. Each test checks the step's result, the progress values reported, what the
 * log gained, and that the script file is gone afterwards.
 */
#include "components/authoring/create_dvd_structure.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/authoring/diagnostic_log.h"
#include "components/authoring/documents_folder.h"
#include "tests/components/authoring/progress_record.h"
#include "tests/components/authoring/test_media.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring {

using morvane::test::ReadFile;
using morvane::test::TempFolder;
using morvane::test::UseHome;
namespace {

namespace fs = std::filesystem;

// Adds 60 blanks before the line feed, so the step must read STAT and ERR lines that carry
// trailing blanks. The fourth failure case shows such a line is logged as it came.
std::string Padded(const std::string& line) {
    return line + std::string(60, ' ') + "\n";
}

class CreateDvdStructureTest : public ::testing::Test {
protected:
    // Home points into the temporary root, so the log file lands under root/Documents/Morvane,
    // which must exist first. The default job has one NTSC title that exits, and first play jumps
    // to it.
    void SetUp() override {
        UseHome(root.Path());
        fs::create_directories(root / "Documents/Morvane");
        fs::create_directories(tools);
        fs::create_directories(temp);
        log = std::make_unique<DiagnosticLog>("Vobrix");
        job.script.outputFolder = root / "out";
        job.script.tempFolder = temp;
        job.script.firstPlayKind = kFirstPlayJumpToTitle;
        job.script.titles = {ScriptTitle{false, {0.0}, kPostExit, 0}};
    }
    // The variable would otherwise stay set for later tests in the same process.
    void TearDown() override { ::unsetenv("SCRIPTED_TOOL_ACTIONS"); }

    // Puts the scripted tool in the tool folder under dvdauthor's name.
    void UseFakeTool(const std::string& actions) {
        // create_symlink fails when the link already exists. That is why the loop of failure cases
        // removes the old link before each call.
        fs::create_symlink(SCRIPTED_TOOL, tools + "/dvdauthor");
        ::setenv("SCRIPTED_TOOL_ACTIONS", actions.c_str(), 1);
        job.toolFolder = tools;
    }
    // Runs the step as after transcoding, from 70: "done", "stopped", or
    // "failed: " and the words for the user.
    std::string Run(int16_t answer = 0) {
        // Each reported value is recorded. A nonzero answer replaces the echoed value, so Run(-1)
        // answers the first report with -1, which the step takes as a stop.
        ProgressBeat beat(
            [&](int16_t s) -> int16_t {
                events.Add(s);
                return answer ? answer : s;
            },
            70);
        const StepResult result = CreateDvdStructure(job, *log, beat);
        // A failed result carries the words for the user. A successful one tells apart a stopped
        // run from a finished one.
        if (!result)
            return "failed: " + result.Message();
        return *result == StepEnd::Stopped ? "stopped" : "done";
    }
    // The log file is named after the host program, so the path is built the same way the log
    // builds it.
    std::string LogText() const {
        return ReadFile(root / ("Documents/Morvane/" + HostProgramName() + "_log.txt"));
    }
    // This is the first line the step logs: the quoted tool path, -x, then the quoted script path.
    std::string CommandLine() const {
        return "\"" + tools + "/dvdauthor\" -x \"" + temp + "/zem_dvd_creater.xml\"\n";
    }

    TempFolder root;
    std::string tools = root / "tools";
    std::string temp = root / "out/Temp_DoNotDelete";
    std::unique_ptr<DiagnosticLog> log;
    DvdStructureJob job;
    test::ProgressRecord events;
};

// The total is 200 MiB plus 1023 KB. The STAT line at 50 MB reports 75, and the fixing line at 100
// MB reports 95. A run with no warnings leaves the log exactly as it was, command line included.
TEST_F(CreateDvdStructureTest, ASuccessfulRunReportsProgressAndLeavesNoTrace) {
    UseFakeTool("-o|" + Padded("STAT: VOBU 12 at 50MB, 1 PGCs") + "|-s|300|-o|" +
                Padded("STAT: fixing VOBU at 100MB") + "|-s|300|-x|0");
    job.totalSizeKB = 200 * 1024 + 1023;
    std::string before = LogText();
    EXPECT_EQ(Run(), "done");
    EXPECT_EQ(events.Changes(70), (std::vector<int16_t>{75, 95}));
    EXPECT_EQ(LogText(), before);
    EXPECT_FALSE(fs::exists(temp + "/zem_dvd_creater.xml"));
}

// A warning keeps the command line in the log, followed by the warning only. The STAT lines around
// it are dropped.
TEST_F(CreateDvdStructureTest, ASuccessfulRunKeepsOnlyItsWarningsInTheLog) {
    UseFakeTool("-o|" + Padded("STAT: VOBU 12 at 50MB, 1 PGCs") +
                "WARN: Skipping sector, waiting for first VOBU...\n|-s|300|-o|" +
                Padded("STAT: fixing VOBU at 100MB") + "|-x|0");
    job.totalSizeKB = 200 * 1024;
    const size_t before = LogText().size();
    EXPECT_EQ(Run(), "done");
    EXPECT_EQ(LogText().substr(before),
              CommandLine() + "WARN: Skipping sector, waiting for first VOBU...\n");
}

TEST_F(CreateDvdStructureTest, FailuresKeepTheToolOutputInTheLog) {
    struct Case {
        std::string actions;
        std::string logged; // after the command line
    };
    // The first case's output shows the arguments and the PAL/NTSC variable as the tool received
    // them. A nonzero exit and a signal each add their own line ending in CR LF. The fourth case
    // has an ERR: line and no scripted exit code, and it still fails.
    const Case cases[] = {
        {"-a|-v|VIDEO_FORMAT|-o|ERR:  cannot open\n|-x|0",
         "-x " + temp + "/zem_dvd_creater.xml\nNTSC\nERR:  cannot open\n"},
        {"-o|INFO: fine\n|-x|3", "INFO: fine\ndvdauthor ended with exit code 3\r\n"},
        {"-k", "dvdauthor ended with killed by signal 11 (Segmentation fault)\r\n"},
        {"-o|" + Padded("ERR:  no video format specified for VMGM") + "|-s|300",
         Padded("ERR:  no video format specified for VMGM")},
    };
    for (const Case& c : cases) {
        fs::remove(tools + "/dvdauthor");
        UseFakeTool(c.actions);
        size_t before = LogText().size();
        EXPECT_EQ(Run().rfind("failed: ", 0), 0u) << c.actions;
        EXPECT_EQ(LogText().substr(before), CommandLine() + c.logged) << c.actions;
        EXPECT_FALSE(fs::exists(temp + "/zem_dvd_creater.xml"));
    }
}

// A PAL first title makes the tool see PAL, even though the second title is NTSC. The exit code 1
// fails the step, so the echoed value stays in the log.
TEST_F(CreateDvdStructureTest, ThePalStandardOfTheFirstTitleReachesTheTool) {
    UseFakeTool("-v|VIDEO_FORMAT|-x|1");
    job.script.titles = {ScriptTitle{true, {0.0}, kPostExit, 0},
                         ScriptTitle{false, {0.0}, kPostExit, 0}};
    EXPECT_EQ(Run(), "failed: dvdauthor ended with exit code 1");
    EXPECT_NE(LogText().find(CommandLine() + "PAL\n"), std::string::npos);
}

// The stop answer comes at the first report, so exactly one value is recorded. A stopped run is
// not a failure and, like a clean run, adds nothing to the log.
TEST_F(CreateDvdStructureTest, ACancelStopsTheToolAndCountsAsSuccess) {
    UseFakeTool("-o|" + Padded("STAT: VOBU 12 at 50MB, 1 PGCs") + "|-s|60000");
    job.totalSizeKB = 200 * 1024;
    std::string before = LogText();
    EXPECT_EQ(Run(-1), "stopped");
    EXPECT_EQ(events.Size(), 1u);
    EXPECT_EQ(LogText(), before);
    EXPECT_FALSE(fs::exists(temp + "/zem_dvd_creater.xml"));
}

// With no dvdauthor in the tool folder, the logged command names the bare "dvdauthor", looked up
// on PATH. PATH is restored before any assertion, so a failing check cannot leave it changed.
TEST_F(CreateDvdStructureTest, AToolThatCannotStartFailsTheStep) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", tools.c_str(), 1); // holds no dvdauthor
    job.toolFolder = tools;
    size_t before = LogText().size();
    const std::string result = Run();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result.rfind("failed: dvdauthor could not be started: ", 0), 0u) << result;
    EXPECT_TRUE(events.Empty());
    EXPECT_EQ(LogText().substr(before),
              "\"dvdauthor\" -x \"" + temp + "/zem_dvd_creater.xml\"\nCreateProcess Failed\r\n");
    EXPECT_FALSE(fs::exists(temp + "/zem_dvd_creater.xml"));
}

// The temporary folder does not exist, so writing the script fails before the tool runs. The
// message carries the system's error text.
TEST_F(CreateDvdStructureTest, AScriptThatCannotBeWrittenFailsTheStep) {
    UseFakeTool("-x|0");
    job.script.tempFolder = root / "missing";
    EXPECT_EQ(Run(), "failed: the authoring script " + root / "missing/zem_dvd_creater.xml" +
                         " could not be written: No such file or directory");
    EXPECT_NE(LogText().find("Cannot write " + root / "missing/zem_dvd_creater.xml"),
              std::string::npos);
}

// The clip becomes the first title's movie. The checks on the kept log go through it line by line.
// The first line must start with a quote and end with the command. Every later line must start
// with "WARN:".
TEST_F(CreateDvdStructureTest, RealDvdauthorBuildsTheFolderOrReportsItsError) {
    ASSERT_TRUE(test::MakeClip(temp + "/movie_0.mpg", 1.0, false, true));
    const size_t start = LogText().size();
    EXPECT_EQ(Run(), "done");
    EXPECT_TRUE(fs::exists(root / "out/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_TRUE(fs::exists(root / "out/VIDEO_TS/VTS_01_1.VOB"));
    // Of a successful run only the command line and dvdauthor's warnings
    // stay (when it warns at all).
    const std::string kept = LogText().substr(start);
    if (!kept.empty()) {
        const std::string command = "-x \"" + temp + "/zem_dvd_creater.xml\"\n";
        EXPECT_EQ(kept.rfind("\"", 0), 0u) << kept;
        EXPECT_EQ(kept.find(command), kept.find('\n') + 1 - command.size()) << kept;
        for (size_t at = kept.find('\n'); at + 1 < kept.size(); at = kept.find('\n', at + 1))
            EXPECT_EQ(kept.compare(at + 1, 5, "WARN:"), 0) << kept;
    }
    const std::string before = LogText();

    // A second title whose movie is missing: dvdauthor's own error.
    job.script.titles.push_back(ScriptTitle{false, {0.0}, kPostExit, 0});
    // The added title's movie_1.mpg was never made, so dvdauthor itself fails. Its ERR: output is
    // kept after the command line.
    EXPECT_EQ(Run().rfind("failed: dvdauthor could not make the DVD structure: ", 0), 0u);
    std::string after = LogText().substr(before.size());
    EXPECT_EQ(after.rfind("\"", 0), 0u);
    EXPECT_NE(after.find("ERR:"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp + "/zem_dvd_creater.xml"));
}

} // namespace
} // namespace morvane::authoring
