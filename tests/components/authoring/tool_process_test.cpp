/*
 * Tests ToolProcess, which starts an external program with arguments and, optionally, an
 * environment, a log and an echo of its output, then is stopped and released. The fixture points
 * the home folder at a temporary folder and creates Documents/Morvane there, so DiagnosticLog
 * writes its file inside it and LogText can read back what each test appended after the log's
 * header. Runs follow the order Start, then WatchToolRun or direct reads of the output, then Stop,
 * then Release. The tests check the logged text, exit status, the running count, and that a
 * stopped or destroyed runner leaves no process behind.
 */
#include "components/authoring/tool_process.h"

#include <filesystem>
#include <string>

#include <signal.h>

#include <gtest/gtest.h>

#include "components/authoring/diagnostic_log.h"
#include "components/authoring/documents_folder.h"
#include "components/authoring/tool_watch.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring {

using morvane::test::ReadFile;
using morvane::test::TempFolder;
using morvane::test::UseHome;
namespace {

using morvane::test::ReadFile;

class ToolProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // UseHome has to come before any DiagnosticLog is made, because the log file is placed
        // under this home's Documents/Morvane, which the next line creates.
        morvane::test::UseHome(home.Path());
        std::filesystem::create_directories(home.Path() + "/Documents/Morvane");
    }
    // Tests take substr from the size measured right after constructing the DiagnosticLog, so the
    // header that construction writes is skipped.
    std::string LogText() const {
        return ReadFile(home.Path() + "/Documents/Morvane/" + HostProgramName() + "_log.txt");
    }
    // Runs the scripted tool to its end and collects it.
    void RunToEnd(ToolProcess& tool, const std::vector<std::string>& args) {
        ASSERT_TRUE(tool.Start(args));
        // The receiver returns each state unchanged and so never asks for a stop; with 0 as the
        // total MB the loop just follows the program to its end.
        ProgressBeat beat([](int16_t s) { return s; });
        (void)WatchToolRun(tool, 0, beat);
        // Stop comes before Release, since tests read ExitStatus and KilledByStop afterwards;
        // after Release OutputFd is -1.
        tool.Stop();
        tool.Release();
    }

    morvane::test::TempFolder home;
};

TEST_F(ToolProcessTest, CommandLineAndEchoedOutputGoIntoTheLog) {
    DiagnosticLog log("Vobrix");
    size_t headerSize = LogText().size();
    ToolProcess tool(SCRIPTED_TOOL, true, false);
    tool.SetLog(&log);
    tool.SetEcho(true);
    RunToEnd(tool, {"-o", "hello\\n", "-e", "on stderr\\n", "-n", "3000"});
    // The logged command line quotes only the program path and keeps each argument as written,
    // including the two-character backslash-n and the space in "on stderr"; the echoed output
    // follows with real newlines, stdout first, then stderr, then 3000 'x'.
    std::string expected = std::string("\"") + SCRIPTED_TOOL +
                           "\" -o hello\\n -e on stderr\\n -n 3000\n" + "hello\non stderr\n" +
                           std::string(3000, 'x');
    EXPECT_EQ(LogText().substr(headerSize), expected);
}

TEST_F(ToolProcessTest, WithoutEchoOnlyTheCommandLineIsLogged) {
    DiagnosticLog log("Vobrix");
    size_t headerSize = LogText().size();
    ToolProcess tool(SCRIPTED_TOOL, true, false);
    tool.SetLog(&log);
    // The second argument replaces the real arguments in the logged command line; without echo
    // nothing from the output follows it.
    ASSERT_TRUE(tool.Start({"-x", "0"}, "shown args"));
    tool.Stop();
    tool.Release();
    EXPECT_EQ(LogText().substr(headerSize), std::string("\"") + SCRIPTED_TOOL + "\" shown args\n");
}

TEST_F(ToolProcessTest, AProgramThatCannotStartIsLoggedAndLeavesRunningAtZero) {
    DiagnosticLog log("Vobrix");
    size_t headerSize = LogText().size();
    ToolProcess tool(home.Path() + "/no-such-tool", true, false);
    tool.SetLog(&log);
    // A missing program makes Start return false; the argument with quotes is still logged as
    // given.
    EXPECT_FALSE(tool.Start({"-x", "\"a b\""}));
    EXPECT_EQ(tool.Running(), 0);
    EXPECT_FALSE(tool.HasProcess());
    EXPECT_FALSE(tool.StartError().empty());
    int events = 0;
    ProgressBeat beat([&](int16_t s) {
        ++events;
        return s;
    });
    // With no process, WatchToolRun reports ok and never calls the receiver, which is why events
    // stays 0.
    WatchOutcome outcome = WatchToolRun(tool, 10, beat);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(events, 0);
    tool.Stop();
    tool.Release();
    // The failure line ends in CRLF, unlike the command line's LF.
    EXPECT_EQ(LogText().substr(headerSize),
              "\"" + home.Path() + "/no-such-tool\" -x \"a b\"\nCreateProcess Failed\r\n");
}

TEST_F(ToolProcessTest, ExitStatusIsCollected) {
    struct Case {
        std::vector<std::string> args;
        bool success;
        bool signaled;
    };
    // Exit 0 is success; exit 3 is neither success nor signaled; -k ends by a signal on its own,
    // so KilledByStop stays false.
    for (const Case& c : {Case{{"-x", "0"}, true, false}, Case{{"-x", "3"}, false, false},
                          Case{{"-k"}, false, true}}) {
        ToolProcess tool(SCRIPTED_TOOL, true, false);
        RunToEnd(tool, c.args);
        ASSERT_TRUE(tool.ExitStatus().has_value());
        EXPECT_EQ(tool.ExitStatus()->Success(), c.success) << c.args[0];
        EXPECT_EQ(tool.ExitStatus()->signaled, c.signaled) << c.args[0];
        EXPECT_FALSE(tool.KilledByStop());
        EXPECT_EQ(tool.Running(), 0);
    }
}

TEST_F(ToolProcessTest, EnvironmentEntriesReachTheProgram) {
    // Because Start waits for the program here, Running is already 0, yet its output remains
    // readable through OutputFd until Release.
    ToolProcess tool(SCRIPTED_TOOL, true, true); // waits in the caller
    tool.SetEnvironment({"VIDEO_FORMAT=PAL"});
    ASSERT_TRUE(tool.Start({"-v", "VIDEO_FORMAT"}));
    EXPECT_EQ(tool.Running(), 0); // already ended
    char buffer[64] = {};
    // A single read of up to 64 bytes; a result of 0 or -1 becomes an empty string on the next
    // line.
    ssize_t n = ::read(tool.OutputFd(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "PAL\n");
    tool.Stop();
    tool.Release();
}

TEST_F(ToolProcessTest, StopKillsARunningProgram) {
    ToolProcess tool(SCRIPTED_TOOL, true, false);
    ASSERT_TRUE(tool.Start({"-s", "60000"}));
    EXPECT_EQ(tool.Running(), 1);
    tool.Stop();
    EXPECT_TRUE(tool.KilledByStop());
    EXPECT_EQ(tool.Running(), 0);
    ASSERT_TRUE(tool.ExitStatus().has_value());
    EXPECT_TRUE(tool.ExitStatus()->signaled);
    tool.Release();
    EXPECT_EQ(tool.OutputFd(), -1);
}

TEST_F(ToolProcessTest, DestroyingARunnerWithARunningProgramEndsIt) {
    pid_t pid = -1;
    {
        ToolProcess tool(SCRIPTED_TOOL, true, false);
        ASSERT_TRUE(tool.Start({"-s", "60000"}));
        // The pid is kept so it can be probed after the destructor has run.
        pid = tool.Pid();
        ASSERT_GT(pid, 0);
    }
    // Killed and reaped: not even a zombie is left.
    EXPECT_NE(::kill(pid, 0), 0);
    // Signal 0 only tests whether the pid exists; ESRCH means no process at all, zombie included,
    // so the destructor both killed and reaped it.
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
} // namespace morvane::authoring
