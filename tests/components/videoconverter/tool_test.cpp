// pellimore-convert as a program: stopped by a signal it deletes its
// unfinished output and exits with 128 plus the signal's number; under nohup
// a hang-up does not stop it; it never writes over its input or over
// anything at OUTPUT but a regular file it was told to replace; a full disk
// is named as such; it tells its version; it takes file names as the bytes
// they are.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media_fixtures.h"
#include "platform/com/registration.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using morvane::test::ReadFile;
using morvane::videoconverter::testing::Generated;
using morvane::videoconverter::testing::ReadFacts;
using morvane::videoconverter::testing::RunTool;
namespace fs = std::filesystem;

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("MORVANE_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        fs::create_directories(folder_ / "registry");
        ASSERT_EQ(morvane::com::RegisterLibrary(PELLIMORE_LIB, false), S_OK);
    }
    morvane::test::TempFolder folder_;
};

std::string ShortClip() {
    return Generated("h264_aac.mp4",
                     {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=2", "-f", "lavfi", "-i",
                      "sine=f=440:sample_rate=44100:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// Starts the tool on `argv` with the stop signals at their defaults whatever
// the test runner inherited; `ignoreHangUp` starts it as nohup would.
pid_t SpawnTool(const std::vector<std::string>& arguments, bool ignoreHangUp = false) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal);
    if (ignoreHangUp)
        sigdelset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // An ignored signal stays ignored across exec.
    struct sigaction before {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (ignoreHangUp)
        sigaction(SIGHUP, &ignore, &before);
    pid_t pid = -1;
    if (posix_spawn(&pid, PELLIMORE_CONVERT, nullptr, &attributes, argv.data(), environ) != 0)
        pid = -1;
    if (ignoreHangUp)
        sigaction(SIGHUP, &before, nullptr);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Waits until a conversion writes into `folder` (its hidden file is there
// and has grown past `bytes`).
bool WaitForWriting(const std::string& folder, uintmax_t bytes) {
    for (int i = 0; i < 4000; ++i) {
        for (const auto& e : fs::directory_iterator(folder))
            if (fs::file_size(e.path()) > bytes)
                return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

std::string LongClip() {
    return Generated("long_640x360.mp4",
                     {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=30", "-f", "lavfi", "-i",
                      "sine=f=440:sample_rate=48000:d=30", "-c:v", "libx264", "-preset",
                      "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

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
    const pid_t pid = SpawnTool({PELLIMORE_CONVERT, input, target});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitForWriting(out, 200000));
    ::kill(pid, s.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), s.status);
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Table, Signals,
                         ::testing::Values(StopSignal{"CtrlC", SIGINT, 130},
                                           StopSignal{"Terminate", SIGTERM, 143},
                                           StopSignal{"HangUp", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under nohup the hang-up stays ignored: the conversion goes on to the end.
TEST_F(Tool, KeepsAHangUpIgnoredUnderNohup) {
    const std::string input = LongClip();
    const std::string out = folder_ / "out";
    fs::create_directories(out);
    const std::string target = out + "/movie.mpg";
    const pid_t pid = SpawnTool({PELLIMORE_CONVERT, input, target}, true);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitForWriting(out, 200000));
    ::kill(pid, SIGHUP);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFacts(target).video.size(), 1u);
}

// What a path names, to tell afterwards that nothing there was touched.
struct Snapshot {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t rdev = 0;
    std::string content; // a regular file's bytes, a link's target

    static Snapshot Of(const std::string& path) {
        Snapshot s;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return s;
        s.exists = true;
        s.mode = st.st_mode;
        s.inode = st.st_ino;
        s.rdev = st.st_rdev;
        if (S_ISREG(st.st_mode))
            s.content = ReadFile(path);
        if (S_ISLNK(st.st_mode))
            s.content = fs::read_symlink(path).string();
        return s;
    }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

struct OutputCase {
    const char* name;
    // Makes what lies at OUTPUT in `folder` (which holds the input v.mpg)
    // and returns OUTPUT.
    std::function<std::string(const std::string& folder)> make;
    bool yes;
    int status;
    const char* message; // expected in the tool's words, after "not writing OUTPUT: "
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

std::string WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

class Outputs : public Tool, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(Outputs, WriteOnlyWhatTheyMay) {
    const OutputCase& c = GetParam();
    const std::string folder = folder_ / "work";
    fs::create_directories(folder);
    const std::string input = folder + "/v.mpg";
    fs::copy_file(ShortClip(), input);
    const std::string inputBytes = ReadFile(input);
    const std::string output = c.make(folder);
    const Snapshot before = Snapshot::Of(output);
    std::vector<std::string> argv{PELLIMORE_CONVERT};
    if (c.yes)
        argv.push_back("--yes");
    argv.push_back(input);
    argv.push_back(output);

    const auto r = RunTool(argv);

    EXPECT_EQ(r.exitCode, c.status) << r.output;
    EXPECT_EQ(ReadFile(input), inputBytes) << "the input changed";
    if (c.message) {
        EXPECT_NE(r.output.find("pellimore-convert: not writing " + output + ": " + c.message),
                  std::string::npos)
            << r.output;
        EXPECT_TRUE(Snapshot::Of(output) == before) << "what was at OUTPUT changed";
    } else {
        EXPECT_EQ(ReadFacts(output).video.size(), 1u);
    }
    // No hidden file is left beside OUTPUT.
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

const OutputCase kOutputs[] = {
    {"InputByDot", [](const std::string& f) { return f + "/./v.mpg"; }, true, 1,
     "it is the input file"},
    {"InputByParent",
     [](const std::string& f) {
         fs::create_directories(f + "/x");
         return f + "/x/../v.mpg";
     },
     true, 1, "it is the input file"},
    {"InputThroughLinkedFolder",
     [](const std::string& f) {
         fs::create_directory_symlink(f, f + "/again");
         return f + "/again/v.mpg";
     },
     true, 1, "it is the input file"},
    {"ExistingFile", [](const std::string& f) { return WriteText(f + "/old.mpg", "keep me"); },
     false, 1, "it already exists (--yes replaces it)"},
    {"ExistingFileWithYes",
     [](const std::string& f) { return WriteText(f + "/old.mpg", "replace me"); }, true, 0,
     nullptr},
    {"Fifo",
     [](const std::string& f) {
         const std::string p = f + "/fifo";
         EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
         return p;
     },
     true, 1, "it is a FIFO"},
    {"DeviceNode",
     [](const std::string& f) {
         // A node like /dev/null (character device 1,3).
         const std::string p = f + "/null";
         EXPECT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return p;
     },
     true, 1, "it is a device"},
    {"Folder",
     [](const std::string& f) {
         fs::create_directories(f + "/sub");
         return f + "/sub";
     },
     true, 1, "it is a folder (name a file in it)"},
    {"SymbolicLink",
     [](const std::string& f) {
         WriteText(f + "/other.txt", "the link's file");
         fs::create_symlink("other.txt", f + "/link.mpg");
         return f + "/link.mpg";
     },
     true, 1, "it is a symbolic link (name the file itself)"},
};

INSTANTIATE_TEST_SUITE_P(Table, Outputs, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up (here the file size limit) is named as the cause,
// with the file, and leaves nothing behind.
TEST_F(Tool, NamesAFullDisk) {
    const std::string out = folder_ / "full";
    fs::create_directories(out);
    const std::string target = out + "/movie.mpg";
    const auto r = RunTool({"prlimit", "--fsize=100000", PELLIMORE_CONVERT, ShortClip(), target});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(
        r.output.find("pellimore-convert: no space left on device while writing " + target + "\n"),
        std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_empty(out));
}

// File names reach the terminal with their control characters escaped.
TEST_F(Tool, EscapesFileNamesItPrints) {
    const std::string input = folder_ / "in\x1b]0;title\x07.mp4";
    const auto r = RunTool({PELLIMORE_CONVERT, input, folder_ / "out.mpg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("in\\x1B]0;title\\x07.mp4"), std::string::npos) << r.output;
}

TEST_F(Tool, TellsTheProjectVersion) {
    const auto r = RunTool({PELLIMORE_CONVERT, "--version"});
    EXPECT_EQ(r.exitCode, 0);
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
    const auto r = RunTool({PELLIMORE_CONVERT, input, output});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(output));
    EXPECT_EQ(ReadFacts(output).video.size(), 1u);
}

} // namespace
