/*
 * Runs ToolProcess against a scripted helper program to check what it logs, how it collects exit
 * status and environment, and how Stop, Release and destruction end a child. The fixture points
 * HOME at a temporary folder so DiagnosticLog writes there, and logText reads that log back. Each
 * test compares only what was appended after the log was opened. runToEnd shows the usual order of
 * calls: Start, watchToolRun until the program ends, Stop, then Release.
 */
#include "authoring/tool_process.h"

#include <filesystem>
#include <string>

#include <signal.h>

#include <gtest/gtest.h>

#include "authoring/diagnostic_log.h"
#include "authoring/documents_folder.h"
#include "authoring/tool_watch.h"
#include "tests/authoring/temp_folder.h"

namespace morvane::authoring {
namespace {

using test::readFile;

class ToolProcessTest : public ::testing::Test {
protected:
    // Creates the Documents/Morvane folder in which logText looks for the log.
    void SetUp() override {
        test::useHome(home.path());
        std::filesystem::create_directories(home.path() + "/Documents/Morvane");
    }
    // The log file is named after hostProgramName() followed by _log.txt.
    std::string logText() const {
        return readFile(home.path() + "/Documents/Morvane/" + hostProgramName() + "_log.txt");
    }
    // Runs the scripted tool to its end and collects it.
    void runToEnd(ToolProcess& tool, const std::vector<std::string>& args) {
        // The watch callback returns each state unchanged, so nothing asks the tool to stop early;
        // the outcome is ignored.
        ASSERT_TRUE(tool.Start(args));
        (void)watchToolRun(tool, 0, [](int16_t s) { return s; });
        tool.Stop();
        tool.Release();
    }

    test::TempFolder home;
};

TEST_F(ToolProcessTest, CommandLineAndEchoedOutputGoIntoTheLog) {
    DiagnosticLog log("Vobrix");
    size_t headerSize = logText().size();
    ToolProcess tool(SCRIPTED_TOOL, true, false);
    tool.setLog(&log);
    tool.setEcho(true);
    // The arguments are logged joined by spaces as given, with only the program path in quotes.
    // The literal backslash-n in the arguments comes back as a line break in the tool's output,
    // and -n 3000 adds 3000 x characters.
    runToEnd(tool, {"-o", "hello\\n", "-e", "on stderr\\n", "-n", "3000"});
    std::string expected = std::string("\"") + SCRIPTED_TOOL +
                           "\" -o hello\\n -e on stderr\\n -n 3000\n" + "hello\non stderr\n" +
                           std::string(3000, 'x');
    EXPECT_EQ(logText().substr(headerSize), expected);
}

TEST_F(ToolProcessTest, WithoutEchoOnlyTheCommandLineIsLogged) {
    DiagnosticLog log("Vobrix");
    size_t headerSize = logText().size();
    ToolProcess tool(SCRIPTED_TOOL, true, false);
    tool.setLog(&log);
    // The second argument replaces the real arguments in the logged command line.
    ASSERT_TRUE(tool.Start({"-x", "0"}, "shown args"));
    tool.Stop();
    tool.Release();
    EXPECT_EQ(logText().substr(headerSize), std::string("\"") + SCRIPTED_TOOL + "\" shown args\n");
}

TEST_F(ToolProcessTest, AProgramThatCannotStartIsLoggedAndLeavesRunningAtZero) {
    DiagnosticLog log("Vobrix");
    size_t headerSize = logText().size();
    ToolProcess tool(home.path() + "/no-such-tool", true, false);
    tool.setLog(&log);
    EXPECT_FALSE(tool.Start({"-x", "\"a b\""}));
    EXPECT_EQ(tool.running(), 0);
    EXPECT_FALSE(tool.hasProcess());
    EXPECT_FALSE(tool.startError().empty());
    int events = 0;
    // watchToolRun on a tool that never started reports ok and never calls the callback.
    WatchOutcome outcome = watchToolRun(tool, 10, [&](int16_t s) {
        ++events;
        return s;
    });
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(events, 0);
    tool.Stop();
    tool.Release();
    // The argument's own quote marks go into the log as they are. The failed start is logged with
    // a \r\n line end, unlike the command line's \n.
    EXPECT_EQ(logText().substr(headerSize),
              "\"" + home.path() + "/no-such-tool\" -x \"a b\"\nCreateProcess Failed\r\n");
}

TEST_F(ToolProcessTest, ExitStatusIsCollected) {
    struct Case {
        std::vector<std::string> args;
        bool success;
        bool signaled;
    };
    // Going by the expected status, -x sets the exit code and -k ends the program by a signal;
    // none of these counts as killed by Stop.
    for (const Case& c : {Case{{"-x", "0"}, true, false}, Case{{"-x", "3"}, false, false},
                          Case{{"-k"}, false, true}}) {
        ToolProcess tool(SCRIPTED_TOOL, true, false);
        runToEnd(tool, c.args);
        ASSERT_TRUE(tool.exitStatus().has_value());
        EXPECT_EQ(tool.exitStatus()->success(), c.success) << c.args[0];
        EXPECT_EQ(tool.exitStatus()->signaled, c.signaled) << c.args[0];
        EXPECT_FALSE(tool.killedByStop());
        EXPECT_EQ(tool.running(), 0);
    }
}

TEST_F(ToolProcessTest, EnvironmentEntriesReachTheProgram) {
    ToolProcess tool(SCRIPTED_TOOL, true, true); // waits in the caller
    tool.setEnvironment({"VIDEO_FORMAT=PAL"});
    // Because the caller waits, Start returns only after the program has ended, so running() is
    // already 0 and the output can be read at once.
    ASSERT_TRUE(tool.Start({"-v", "VIDEO_FORMAT"}));
    EXPECT_EQ(tool.running(), 0); // already ended
    char buffer[64] = {};
    ssize_t n = ::read(tool.outputFd(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "PAL\n");
    tool.Stop();
    tool.Release();
}

TEST_F(ToolProcessTest, StopKillsARunningProgram) {
    ToolProcess tool(SCRIPTED_TOOL, true, false);
    // -s 60000 keeps the program running, so Stop must kill it. After Stop the status is collected
    // as signaled, and after Release the output descriptor is -1.
    ASSERT_TRUE(tool.Start({"-s", "60000"}));
    EXPECT_EQ(tool.running(), 1);
    tool.Stop();
    EXPECT_TRUE(tool.killedByStop());
    EXPECT_EQ(tool.running(), 0);
    ASSERT_TRUE(tool.exitStatus().has_value());
    EXPECT_TRUE(tool.exitStatus()->signaled);
    tool.Release();
    EXPECT_EQ(tool.outputFd(), -1);
}

TEST_F(ToolProcessTest, DestroyingARunnerWithARunningProgramEndsIt) {
    pid_t pid = -1;
    {
        ToolProcess tool(SCRIPTED_TOOL, true, false);
        ASSERT_TRUE(tool.Start({"-s", "60000"}));
        pid = tool.pid();
        ASSERT_GT(pid, 0);
    }
    // Killed and reaped: not even a zombie is left.
    EXPECT_NE(::kill(pid, 0), 0);
    // kill with signal 0 fails with ESRCH only when no process with that pid exists; a zombie not
    // yet reaped would still let it succeed.
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
} // namespace morvane::authoring
