/*
 * Tests the process layer. RunAndCapture runs a program and returns its exit status with stdout
 * and stderr joined into one string. Spawn returns a child handle that can be waited on, waited on
 * with a timeout, killed, or destroyed while running. For the same options, both calls fail with
 * the same message. The tests check that arguments pass through without a shell, that stdin and
 * stdout can be redirected to files, that extra environment entries override inherited ones, and
 * that an ignored SIGHUP in the parent stays ignored in the child.
 */
#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace morvane::process;
using namespace std::chrono_literals;

namespace {

// mkdtemp replaces the trailing XXXXXX in place to make a unique folder, and the destructor
// removes the folder with everything in it.
struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/morvane-process-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Streams the file's whole buffer into a string in binary mode, so the bytes come back unchanged.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(Process, CapturesOutputAndExitCode) {
    // Both streams land in one output string and their order is not fixed, so each line is
    // searched for rather than compared as a whole.
    auto r = RunAndCapture({.argv = {"sh", "-c", "echo out; echo err >&2; exit 3"}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->status.exited);
    EXPECT_EQ(r->status.code, 3);
    EXPECT_NE(r->output.find("out\n"), std::string::npos);
    EXPECT_NE(r->output.find("err\n"), std::string::npos);
}

TEST(Process, ArgumentsReachTheProgramLiterallyWithoutAShell) {
    TempDir dir;
    fs::path marker = dir.path / "should-not-exist";
    // The string holds command substitution, backticks, a background operator, quotes and a
    // semicolon, so any shell parsing it would run touch and create the marker.
    std::string hostile =
        "$(touch " + marker.string() + "); `touch " + marker.string() + "` & \" ' ;";
    auto r = RunAndCapture({.argv = {"printf", "%s", hostile}});
    ASSERT_TRUE(r);
    // printf with "%s" prints its argument unchanged, so equality holds only if the string arrived
    // as one literal argv entry.
    EXPECT_EQ(r->output, hostile);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(Process, RedirectsStandardStreamsToFiles) {
    TempDir dir;
    // The space and the ampersand in these names show that redirect paths are opened as given, not
    // passed through a shell.
    fs::path in = dir.path / "in file.txt";
    fs::path out = dir.path / "out & file.txt";
    std::ofstream(in) << "hello through stdin";
    SpawnOptions o{.argv = {"cat"}};
    o.stdIn = Redirect::ReadFile(in);
    o.stdOut = Redirect::WriteFile(out);
    auto child = Spawn(o);
    ASSERT_TRUE(child);
    // Waiting first makes sure cat has finished writing the output file before it is read.
    EXPECT_TRUE(child->Wait().Success());
    EXPECT_EQ(ReadFile(out), "hello through stdin");
}

TEST(Process, ReportsWhatCannotStart) {
    struct Case {
        SpawnOptions options;
        std::string expected;
    };
    // Each case fails at a different stage: finding the program, an empty argv, and opening the
    // stdin redirect file.
    Case cases[] = {
        {{.argv = {"no-such-program-morvane"}}, "not found"},
        {{.argv = {}}, "no program"},
        {{.argv = {"cat"}, .stdIn = Redirect::ReadFile("/nonexistent/dir/file")}, "cannot open"},
    };
    for (auto& c : cases) {
        auto child = Spawn(c.options);
        ASSERT_FALSE(child);
        EXPECT_NE(child.Message().find(c.expected), std::string::npos) << child.Message();
        // RunAndCapture must fail on the same options with exactly the same message as Spawn.
        auto run = RunAndCapture(c.options);
        ASSERT_FALSE(run);
        EXPECT_EQ(run.Message(), child.Message());
    }
}

TEST(Process, ExtraEnvironmentReplacesAndAdds) {
    ::setenv("MORVANE_TEST_VAR", "old", 1);
    // MORVANE_TEST_VAR already exists here, so "new" shows an extra entry replaces the inherited
    // one; VIDEO_FORMAT shows a fresh one is added.
    auto r = RunAndCapture({.argv = {"sh", "-c", "echo $MORVANE_TEST_VAR $VIDEO_FORMAT"},
                            .extraEnv = {"MORVANE_TEST_VAR=new", "VIDEO_FORMAT=PAL"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->output, "new PAL\n");
}

TEST(Process, KillAndTimedWait) {
    auto child = Spawn({.argv = {"sleep", "30"}});
    ASSERT_TRUE(child);
    // An empty result means the timeout passed with the child still running.
    EXPECT_FALSE(child->WaitFor(50ms));
    EXPECT_TRUE(child->Running());
    child->Kill(SIGTERM);
    auto s = child->WaitFor(5000ms);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->signaled);
    EXPECT_EQ(s->signal, SIGTERM);
    // Describe names the signal by its number, 15 for SIGTERM on Linux.
    EXPECT_NE(s->Describe().find("signal 15"), std::string::npos);
}

// A program started under nohup keeps its tools alive through a hang-up;
// otherwise a tool gets the default hang-up, whatever the parent handles.
TEST(Process, AnIgnoredHangUpStaysIgnoredInTheChild) {
    struct Case {
        void (*parent)(int);
        bool survives;
    } const cases[] = {{SIG_IGN, true}, {SIG_DFL, false}};
    // The current SIGHUP disposition is saved so each case can restore it right after its run, and
    // later tests see the original.
    struct sigaction saved {};
    ::sigaction(SIGHUP, nullptr, &saved);
    for (const Case& c : cases) {
        struct sigaction set {};
        set.sa_handler = c.parent;
        ::sigaction(SIGHUP, &set, nullptr);
        // The shell sends itself SIGHUP and reaches "echo alive" with exit 0 only if the signal is
        // ignored. POSIX exec keeps an ignored disposition, so the SIG_IGN case survives and the
        // SIG_DFL case is killed.
        auto r = RunAndCapture({.argv = {"sh", "-c", "kill -HUP $$; echo alive"}});
        ::sigaction(SIGHUP, &saved, nullptr);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status.Success(), c.survives) << r->status.Describe();
        EXPECT_EQ(r->output == "alive\n", c.survives) << r->output;
    }
}

TEST(Process, DestroyingARunningChildKillsAndReapsIt) {
    pid_t pid;
    {
        auto child = Spawn({.argv = {"sleep", "30"}});
        ASSERT_TRUE(child);
        // Only the pid leaves the block; the child object is destroyed at the closing brace while
        // sleep is still running.
        pid = child->Pid();
    }
    // Reaped: the pid no longer names a child of ours.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
}

TEST(Process, PipeCapacityIsRequested) {
    // Asks for 4 MiB (4 << 20 bytes); only the two open ends are checked, not the capacity
    // granted.
    auto p = MakePipe(4 << 20);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->read);
    EXPECT_TRUE(p->write);
}

TEST(Process, FindProgramPrefersTheGivenFolder) {
    TempDir dir;
    fs::path tool = dir.path / "sh";
    std::ofstream(tool) << "#!/bin/sh\n";
    fs::permissions(tool, fs::perms::owner_all);
    // A matching executable in the given folder wins over the sh found by the normal search.
    EXPECT_EQ(FindProgram("sh", dir.path.string()), tool.string());
    // A folder that does not exist falls back to the normal search, which still finds the system
    // sh.
    EXPECT_NE(FindProgram("sh", "/nonexistent"), "");
    // An empty string means the program was not found.
    EXPECT_EQ(FindProgram("no-such-program-morvane"), "");
}
