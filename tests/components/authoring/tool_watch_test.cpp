#include "components/authoring/tool_watch.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/authoring/diagnostic_log.h"
#include "components/authoring/documents_folder.h"
#include "components/authoring/tool_process.h"
#include "tests/components/authoring/progress_record.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring {

using morvane::test::ReadFile;
using morvane::test::TempFolder;
using morvane::test::UseHome;
namespace {

using Kind = ChunkVerdict::Kind;

// Pads a line beyond the 50 bytes below which output is not examined.
std::string PaddedOutput(const std::string& line) {
    return line + std::string(60, ' ') + "\\n";
}

TEST(ExamineChunk, TurnsToolLinesIntoVerdicts) {
    struct Case {
        std::string chunk;
        int32_t totalMB;
        Kind kind;
        int16_t state;
    };
    const Case cases[] = {
        {"STAT: VOBU 12 at 50MB, 1 PGCs\r\n", 200, Kind::Progress, 75},
        {"STAT: fixing VOBU at 100MB (12/25, 48%)\r\n", 200, Kind::Progress, 95},
        {"INFO: x\nSTAT: VOBU 1 at 1MB, 1 PGCs\r\n", 3, Kind::Progress, 76},
        {"STAT: VOBU 12 at 50MB, 1 PGCs\r\n", 0, Kind::Progress, 70},
        {"STAT: fixing VOBU at 100MB\r\n", 0, Kind::Progress, 90},
        // More than the titles' total stays inside the band.
        {"STAT: VOBU 900 at 9000MB\r\n", 1, Kind::Progress, 90},
        {"STAT: fixing VOBU at 9000MB\r\n", 1, Kind::Progress, 100},
        // Priority: an error anywhere wins; VOBU before fixing.
        {"STAT: VOBU 12 at 50MB\nERR:  no video\n", 200, Kind::Error, 0},
        {"STAT: fixing VOBU at 100MB\nSTAT: VOBU 12 at 50MB\n", 200, Kind::Progress, 75},
        // Unreadable numbers and other text give nothing.
        {"STAT: VOBU at MB\n", 200, Kind::Nothing, 0},
        {"STAT: fixing VOBU at ?MB\n", 200, Kind::Nothing, 0},
        {"INFO: dvdauthor creating VTS\nWARN: something\n", 200, Kind::Nothing, 0},
    };
    for (const Case& c : cases) {
        ChunkVerdict v = ExamineChunk(c.chunk, c.totalMB);
        EXPECT_EQ(v.kind, c.kind) << c.chunk;
        EXPECT_EQ(v.state, c.state) << c.chunk;
    }
}

class WatchLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHome(home.Path());
        std::filesystem::create_directories(home.Path() + "/Documents/Morvane");
        log = std::make_unique<DiagnosticLog>("Vobrix");
    }

    // Runs the scripted tool through the watch loop, which starts from 70;
    // the receiver records every state and answers with `answer` (the state
    // itself when 0), or -1 from the event numbered `stopAt` on.
    WatchOutcome Run(const std::vector<std::string>& args, int32_t totalMB, int16_t answer = 0,
                     size_t stopAt = 0) {
        ToolProcess tool(SCRIPTED_TOOL, true, false);
        tool.SetLog(log.get());
        tool.SetEcho(true);
        EXPECT_TRUE(tool.Start(args));
        ProgressBeat beat(
            [&](int16_t s) -> int16_t {
                events.Add(s);
                if (stopAt && events.Size() >= stopAt)
                    return -1;
                return answer ? answer : s;
            },
            70);
        WatchOutcome outcome = WatchToolRun(tool, totalMB, beat);
        stoppedAt = test::ProgressRecord::Clock::now();
        tool.Stop();
        killed = tool.KilledByStop();
        tool.Release();
        return outcome;
    }
    std::string LogText() const {
        return ReadFile(home.Path() + "/Documents/Morvane/" + HostProgramName() + "_log.txt");
    }

    TempFolder home;
    std::unique_ptr<DiagnosticLog> log;
    test::ProgressRecord events;
    test::ProgressRecord::Clock::time_point stoppedAt;
    bool killed = false;
};

TEST_F(WatchLoopTest, VobuAndFixingLinesGiveTheirPercentages) {
    WatchOutcome outcome =
        Run({"-o", PaddedOutput("STAT: VOBU 12 at 50MB, 1 PGCs"), "-s", "400", "-o",
             PaddedOutput("STAT: VOBU 40 at 150MB, 1 PGCs"), "-s", "400", "-o",
             PaddedOutput("STAT: fixing VOBU at 100MB (12/25, 48%)"), "-s", "400"},
            200);
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(events.Changes(70), (std::vector<int16_t>{75, 85, 95}));
}

TEST_F(WatchLoopTest, AnErrorInAChunkFailsTheRunAndStaysInTheLog) {
    WatchOutcome outcome =
        Run({"-o", PaddedOutput("STAT: VOBU 12 at 50MB") + "ERR:  no video format\\n", "-s", "400"},
            200);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(events.Changes(70).empty());
    EXPECT_NE(LogText().find("ERR:  no video format"), std::string::npos);
}

TEST_F(WatchLoopTest, ShortOutputIsJudgedOnlyByTheFinalRead) {
    // Less than 51 bytes in all: no progress even for a STAT line, but an
    // error is still seen, also when it was read before the program ended.
    EXPECT_TRUE(Run({"-o", "STAT: VOBU 1 at 1MB\\n", "-x", "0"}, 1).ok);
    EXPECT_TRUE(events.Changes(70).empty());
    EXPECT_FALSE(Run({"-o", "ERR: short\\n", "-x", "0"}, 1).ok);
    EXPECT_FALSE(Run({"-o", "ERR: short\\n", "-s", "300", "-x", "0"}, 1).ok);
    EXPECT_TRUE(events.Changes(70).empty());
}

TEST_F(WatchLoopTest, ALineSplitBetweenChunksIsNotRecognised) {
    // 1024 bytes fill the first chunk; the line straddles its end.
    std::string line = "STAT: VOBU 12 at 50MB, 1 PGCs";
    WatchOutcome outcome =
        Run({"-n", std::to_string(1024 - 10), "-o", PaddedOutput(line), "-s", "400"}, 200);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(events.Changes(70).empty());
}

TEST_F(WatchLoopTest, CancelOnTheFirstEventStopsTheTool) {
    WatchOutcome outcome =
        Run({"-o", PaddedOutput("STAT: VOBU 12 at 50MB"), "-s", "60000"}, 200, int16_t{-1});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(events.Size(), 1u);
    EXPECT_TRUE(killed);
}

// A tool that prints nothing for a long time (dvdauthor scanning or fixing)
// still leaves the receiver hearing the current value every pass, so its
// Stop is taken at once.
TEST_F(WatchLoopTest, AQuietToolKeepsTheReceiverHearingAndStopsOnItsAnswer) {
    WatchOutcome outcome =
        Run({"-o", PaddedOutput("STAT: VOBU 12 at 50MB"), "-s", "60000"}, 200, 0, 12);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(killed);
    ASSERT_EQ(events.Size(), 12u);
    EXPECT_EQ(events.Changes(70), (std::vector<int16_t>{75}));
    // The loop reports every 50 ms; the stand-in would sleep a minute, so
    // `killed` shows the stop did not wait for it.
    test::ReportMilliseconds("quiet_tool_longest_gap", events.LongestGap());
    test::ReportMilliseconds("quiet_tool_stop", stoppedAt - events.TimeOf(11));
}

} // namespace
} // namespace morvane::authoring
