// pellimore-convert as a program: stopped by a signal it deletes its
// unfinished output and exits with 128 plus the signal's number; it tells
// its version; it takes file names as the bytes they are.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "media_fixtures.h"
#include "platform/com/registration.h"
#include "tests/support/temp_folder.h"

// Passed to posix_spawn so the child gets this process's environment, including the
// MORVANE_REGISTRY_DIR set in SetUp.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using morvane::videoconverter::testing::Generated;
using morvane::videoconverter::testing::ReadFacts;
using morvane::videoconverter::testing::RunTool;
namespace fs = std::filesystem;

// Each test gets its own temporary folder, with a registry inside it and the library registered
// there.
class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("MORVANE_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        fs::create_directories(folder_ / "registry");
        // A test stops here if registering PELLIMORE_LIB does not return S_OK.
        ASSERT_EQ(morvane::com::RegisterLibrary(PELLIMORE_LIB, false), S_OK);
    }
    morvane::test::TempFolder folder_;
};

// A 30-second clip with sound, so the conversion is still writing when the signal arrives.
std::string LongClip() {
    return Generated("long_640x360.mp4",
                     {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=30", "-f", "lavfi", "-i",
                      "sine=f=440:sample_rate=48000:d=30", "-c:v", "libx264", "-preset",
                      "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// One row: the signal sent and the exit status the tool must return for it.
struct StopSignal {
    const char* name;
    int signal;
    int status;
};

void PrintTo(const StopSignal& s, std::ostream* os) {
    *os << s.name;
}

class Signals : public Tool, public ::testing::WithParamInterface<StopSignal> {};

TEST_P(Signals, StopTheToolAndLeaveNoFile) {
    const StopSignal& s = GetParam();
    const std::string input = LongClip();
    const std::string out = folder_ / "out";
    fs::create_directories(out);
    const std::string target = out + "/movie.mpg";
    std::vector<char*> argv{const_cast<char*>(PELLIMORE_CONVERT), const_cast<char*>(input.c_str()),
                            const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, PELLIMORE_CONVERT, nullptr, nullptr, argv.data(), environ), 0);
    // Wait until the conversion writes (its hidden file is there and growing).
    bool writing = false;
    // Polls up to 4000 times at 5 ms, about 20 seconds, for any file in the output folder larger
    // than 200000 bytes. The signal is sent even if none appears; the EXPECT below records that
    // case.
    for (int i = 0; i < 4000 && !writing; ++i) {
        for (const auto& e : fs::directory_iterator(out))
            writing = writing || fs::file_size(e.path()) > 200000;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(writing);
    ::kill(pid, s.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WIFEXITED requires that the tool ends through its own exit. A process ended by the signal's
    // default action fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), s.status);
    // An empty folder shows that both the growing hidden file and movie.mpg are gone.
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Table, Signals,
                         ::testing::Values(StopSignal{"CtrlC", SIGINT, 130},
                                           StopSignal{"Terminate", SIGTERM, 143},
                                           StopSignal{"HangUp", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tool, TellsTheProjectVersion) {
    const auto r = RunTool({PELLIMORE_CONVERT, "--version"});
    EXPECT_EQ(r.exitCode, 0);
    // The whole output is compared, including the single trailing newline.
    EXPECT_EQ(r.output, std::string("pellimore-convert ") + MORVANE_PROJECT_FILE_VERSION + "\n");
}

// Names with bytes that are not UTF-8 (an old camera's Latin-1 names) are
// legal on Linux; the files are read and written under exactly those bytes.
TEST_F(Tool, TakesFileNamesThatAreNotUtf8) {
    const std::string input = folder_ / "f\xe9te \xff.mp4";
    fs::copy_file(Generated("h264_aac.mp4",
                            {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=2", "-f", "lavfi",
                             "-i", "sine=f=440:sample_rate=44100:d=2", "-c:v", "libx264", "-preset",
                             "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"}),
                  input);
    const std::string output = folder_ / "f\xe9te \xff.mpg";
    // The names go to the tool as the raw bytes of the strings, with no conversion on the way.
    const auto r = RunTool({PELLIMORE_CONVERT, input, output});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(output));
    // Reading the result back must find exactly one video stream.
    EXPECT_EQ(ReadFacts(output).video.size(), 1u);
}

} // namespace
