// torvesk-cli as a user runs it: real genisoimage, real libburn, pseudo-drives
// named in a registry of the test's own.
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "tests/platform/burnengine/dvd_fixture.h"

namespace morvane::burner {
namespace {

namespace fs = std::filesystem;
using morvane::testing::CheckWithPlayerLibraries;
using morvane::testing::LsdvdTitles;
using morvane::testing::RunTool;
using morvane::testing::TempDir;

struct CliResult {
    int exitCode = -1;
    std::string output; // standard output and error
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dvd_ = morvane::testing::DvdFixtureFolder();
        fs::create_directories(tmp_.File("registry"));
        ::setenv("MORVANE_REGISTRY_DIR", tmp_.File("registry").c_str(), 1);
    }

    process::SpawnOptions Options(std::vector<std::string> args) {
        process::SpawnOptions options;
        options.argv = {TORVESK_CLI};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.stdIn = process::Redirect::Null();
        return options;
    }

    CliResult Run(std::vector<std::string> args) {
        std::string error;
        auto run = process::RunAndCapture(Options(std::move(args)), true, &error);
        if (!run)
            return {-1, error};
        return {run->status.exited ? run->status.code : -1, run->output};
    }

    void SetPseudoDrives(const std::vector<std::string>& entries) {
        auto key = registry::Key::Open(registry::Root::CurrentUser, "SOFTWARE\\Morvane\\Torvesk",
                                       registry::Key::Access::ReadWrite, true);
        ASSERT_TRUE(key);
        key->SetMultiString("PseudoDrives", entries);
    }

    static std::string Contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir tmp_;
    std::string dvd_;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(CliTest, ImageCommandWritesAPlayableDvdVideoImage) {
    std::string out = tmp_.File("movie.iso");
    CliResult r = Run({"image", "--label", "Cli Test", dvd_, out});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r.output, "The DVD has been burned successfully.")) << r.output;
    EXPECT_EQ(LsdvdTitles(out), LsdvdTitles(dvd_));
    EXPECT_EQ(LsdvdTitles(out).size(), 2u);
    EXPECT_TRUE(Has(RunTool({"udfinfo", out}), "udfrev=1.02"));
    EXPECT_TRUE(Has(RunTool({"isoinfo", "-d", "-i", out}), "Volume id: CLI_TEST"));
    auto player = CheckWithPlayerLibraries(out);
    EXPECT_EQ(player.titles, 2);
    EXPECT_TRUE(player.navOpens);
    EXPECT_TRUE(player.readsTitleBlocks);
}

TEST_F(CliTest, BurnOntoAPseudoDriveAsksBeforeErasingIt) {
    std::string disc = tmp_.File("disc.iso");
    ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({disc}));
    CliResult devices = Run({"devices"});
    ASSERT_EQ(devices.exitCode, 0) << devices.output;
    EXPECT_TRUE(Has(devices.output, "0\tPseudo-drive " + disc + "\tDVD-RAM")) << devices.output;
    EXPECT_TRUE(Has(devices.output, "file:PATH"));

    CliResult first = Run({"burn", "0", dvd_ + "/VIDEO_TS/VIDEO_TS.IFO"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(LsdvdTitles(disc).size(), 2u);
    EXPECT_TRUE(Has(Run({"info", disc}).output, "holds data"));

    // Holding data now: without a terminal to say yes on, nothing is erased.
    std::string before = Contents(disc);
    CliResult refused = Run({"burn", "--label", "Other", "0", dvd_});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(Has(refused.output, "already holds data")) << refused.output;
    EXPECT_EQ(Contents(disc), before);

    CliResult again = Run({"burn", "--yes", "--label", "Other", "0", dvd_});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(Has(RunTool({"isoinfo", "-d", "-i", disc}), "Volume id: OTHER"));
}

TEST_F(CliTest, TooSmallTargetIsRefusedBeforeWriting) {
    std::string disc = tmp_.File("small.iso");
    ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({disc + "|1000000"}));
    CliResult r = Run({"burn", "--yes", "0", dvd_});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.output, "There is not enough room on the disc.")) << r.output;
    EXPECT_TRUE(Has(r.output, "0.95 Mb can be written on the disc.")) << r.output;
    EXPECT_FALSE(fs::exists(disc));
}

TEST_F(CliTest, BadArgumentsAreReported) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "Usage:"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"burn", "0"}, 2, "Usage:"},
        {{"burn", "--speed", "4", "0", "x"}, 2, "unknown option --speed"},
        {{"image", "--label"}, 2, "--label needs a text"},
        {{"burn", "7", "/nowhere"}, 1, "no recorder 7"},
        {{"info", "/dev/none"}, 1, "no recorder /dev/none"},
        {{"image", "/nowhere", "x.iso"}, 1, "This is not a DVD-Video folder"},
    };
    for (const auto& c : cases) {
        CliResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << ::testing::PrintToString(c.args) << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << ::testing::PrintToString(c.args) << r.output;
    }
    EXPECT_FALSE(fs::exists("x.iso"));
}

TEST_F(CliTest, ImageFileIsNotWrittenIntoTheDvdFolder) {
    TempDir copy;
    morvane::testing::CopyTree(dvd_ + "/VIDEO_TS", copy.File("VIDEO_TS"));
    CliResult r = Run({"image", copy.Path(), copy.File("VIDEO_TS/out.iso")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.output, "inside the DVD folder")) << r.output;
    EXPECT_FALSE(fs::exists(copy.File("VIDEO_TS/out.iso")));
}

// Ctrl+C in the middle of a write: the pseudo-drive is a pipe that the test
// reads, so the write cannot finish before the interrupt arrives.
TEST_F(CliTest, InterruptStopsTheWriteWithoutSuccess) {
    std::string fifo = tmp_.File("drive.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({fifo}));

    auto output = process::MakePipe();
    ASSERT_TRUE(output);
    auto options = Options({"burn", "--yes", "0", dvd_});
    options.stdOut = process::Redirect::ToFd(output->write.get());
    options.stdErr = process::Redirect::ToFd(output->write.get());
    auto child = process::Spawn(options);
    output->write.reset();
    ASSERT_TRUE(child);

    std::mutex mutex;
    std::condition_variable cv;
    int64_t received = 0;
    bool ended = false;
    std::thread reader([&] {
        int fd = ::open(fifo.c_str(), O_RDONLY); // waits for the writer
        std::vector<char> buffer(65536);
        for (;;) {
            ssize_t n = fd >= 0 ? ::read(fd, buffer.data(), buffer.size()) : 0;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            std::unique_lock lock(mutex);
            received += n;
            cv.notify_all();
            // Half-way the reader pauses until the interrupt has been sent.
            if (received >= 1000000)
                cv.wait_for(lock, std::chrono::seconds(60), [&] { return ended; });
        }
        if (fd >= 0)
            ::close(fd);
    });
    {
        std::unique_lock lock(mutex);
        bool halfway =
            cv.wait_for(lock, std::chrono::seconds(120), [&] { return received >= 1000000; });
        EXPECT_TRUE(halfway);
    }
    child->Kill(SIGINT);
    // The reader goes on only once the program has asked the write to stop.
    std::string text;
    char buffer[4096];
    bool released = false;
    auto release = [&] {
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        cv.notify_all();
        released = true;
    };
    for (ssize_t n; (n = ::read(output->read.get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (!released && Has(text, "Stopping"))
            release();
    }
    if (!released)
        release();
    auto status = child->Wait();
    // Should the program have ended before opening the pipe, free the reader.
    int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0)
        ::close(unblock);
    reader.join();

    EXPECT_TRUE(status.exited) << status.Describe();
    EXPECT_EQ(status.code, 1) << text;
    EXPECT_TRUE(Has(text, "Stopping")) << text;
    EXPECT_FALSE(Has(text, "burned successfully")) << text;
    EXPECT_FALSE(Has(text, "Writing the disc failed")) << "a stop is no failure: " << text;
}

} // namespace
} // namespace morvane::burner
