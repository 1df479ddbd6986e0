// Nothing lost, nothing half-done: what torvesk-cli may write over, what it
// asks first, and what is left after a write is stopped by a signal or the
// program is killed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process/process.h"
#include "tests/burner/cli_fixture.h"
#include "tests/support/path_state.h"

namespace morvane::burner {
namespace {

namespace fs = std::filesystem;
using morvane::testing::LsdvdTitles;
using testing::CliResult;
using testing::CliTest;
using testing::Has;

using morvane::test::PathState;
using morvane::test::TargetCase;

// How a target is named to the program: the three ways a file is written.
enum class Way { BurnFile, Image, PseudoDrive };

class RefusedTargetCliTest : public CliTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RefusedTargetCliTest, IsRefusedBeforeWritingAndLeftAlone) {
    std::string path = GetParam().make(tmp_.Path());
    PathState before = PathState::Of(path);
    std::string kept = Contents(tmp_.File("kept.txt"));
    for (Way way : {Way::BurnFile, Way::Image, Way::PseudoDrive}) {
        SCOPED_TRACE(static_cast<int>(way));
        std::vector<std::string> args;
        if (way == Way::BurnFile)
            args = {"burn", "--yes", "file:" + path, dvd_};
        if (way == Way::Image)
            args = {"image", "--yes", dvd_, path};
        if (way == Way::PseudoDrive) {
            ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({path}));
            args = {"burn", "--yes", "0", dvd_};
        }
        CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(Has(r.output, GetParam().says)) << r.output;
        EXPECT_TRUE(Has(r.output, path)) << r.output;
        EXPECT_FALSE(Has(r.output, "successfully")) << r.output;
        EXPECT_TRUE(PathState::Of(path) == before) << "what is at the path stays as it was";
        EXPECT_EQ(Contents(tmp_.File("kept.txt")), kept);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RefusedTargetCliTest,
    ::testing::Values(TargetCase{"Folder",
                                 [](const std::string& tmp) {
                                     fs::create_directories(tmp + "/folder.iso/inside");
                                     return tmp + "/folder.iso";
                                 },
                                 "is a folder"},
                      TargetCase{"NamedPipe",
                                 [](const std::string& tmp) {
                                     ::mkfifo((tmp + "/pipe.iso").c_str(), 0600);
                                     return tmp + "/pipe.iso";
                                 },
                                 "is a named pipe"},
                      TargetCase{"SymbolicLinkToAFile",
                                 [](const std::string& tmp) {
                                     std::ofstream(tmp + "/kept.txt") << "the user's file";
                                     fs::create_symlink(tmp + "/kept.txt", tmp + "/link.iso");
                                     return tmp + "/link.iso";
                                 },
                                 "is a symbolic link"},
                      TargetCase{"DevNull",
                                 [](const std::string&) { return std::string("/dev/null"); },
                                 "is a character device"},
                      TargetCase{"DevFull",
                                 [](const std::string&) { return std::string("/dev/full"); },
                                 "is a character device"}),
    [](const auto& info) { return std::string(info.param.name); });

// A regular file at the target is the user's: replaced with --yes, or when
// the user says so on the terminal; with nobody to ask, never.
TEST_F(CliTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    const std::string older = "an image the user wants to keep";
    std::string image = tmp_.File("movie.iso");
    std::string file = tmp_.File("file.iso");
    std::string pseudo = tmp_.File("pseudo.iso");
    for (const auto& path : {image, file, pseudo})
        std::ofstream(path) << older;
    ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({pseudo}));
    const std::vector<std::string> ways[] = {
        {"image", dvd_, image}, {"burn", "file:" + file, dvd_}, {"burn", "0", dvd_}};
    const std::string paths[] = {image, file, pseudo};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(paths[i]);
        CliResult refused = Run(ways[i]);
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_TRUE(Has(refused.output, "There is no terminal to answer on")) << refused.output;
        EXPECT_EQ(Contents(paths[i]), older);

        std::vector<std::string> yes = ways[i];
        yes.insert(yes.begin() + 1, "--yes");
        CliResult replaced = Run(yes);
        EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
        EXPECT_EQ(LsdvdTitles(paths[i]).size(), 2u);
    }
    EXPECT_EQ(fs::directory_iterator(tmp_.Path()) == fs::directory_iterator(), false);
    for (const auto& e : fs::directory_iterator(tmp_.Path()))
        EXPECT_FALSE(Has(e.path().filename().string(), ".part")) << e.path();
}

// The question on a real terminal (a pseudo-terminal): y replaces, anything
// else keeps the file.
TEST_F(CliTest, ReplaceQuestionIsAnsweredOnTheTerminal) {
    struct Case {
        const char* answer;
        int exitCode;
        bool replaced;
    };
    const Case cases[] = {{"n\n", 1, false}, {"\n", 1, false}, {"y\n", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string image = tmp_.File("movie.iso");
        std::ofstream(image) << "kept until the user says yes";
        int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        process::UniqueFd slave(::open(::ptsname(master), O_RDWR | O_NOCTTY));
        ASSERT_TRUE(slave);
        // The answer waits in the terminal's input until the program reads it.
        ASSERT_EQ(::write(master, c.answer, std::strlen(c.answer)),
                  static_cast<ssize_t>(std::strlen(c.answer)));
        auto options = Options({"image", dvd_, image});
        options.stdIn = process::Redirect::ToFd(slave.get());
        CliResult r = Run(options);
        ::close(master);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE(Has(r.output, image + " already exists")) << r.output;
        EXPECT_TRUE(Has(r.output, "[y/N]")) << r.output;
        EXPECT_EQ(LsdvdTitles(image).size(), c.replaced ? 2u : 0u);
    }
}

// A genisoimage that delivers the first part of the image and then stalls
// until the test releases it (hold/release), so that a stop always lands in
// the middle of a write.
class StalledWriteTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        std::string real = process::FindProgram("genisoimage");
        ASSERT_FALSE(real.empty());
        fs::create_directories(tmp_.File("bin"));
        fs::create_directories(tmp_.File("hold"));
        fs::create_directories(tmp_.File("tmp"));
        fs::create_directories(tmp_.File("out"));
        std::ofstream(tmp_.File("bin/genisoimage"))
            << "#!/bin/sh\n"
               "for a in \"$@\"; do [ \"$a\" = -print-size ] && exec "
            << real
            << " \"$@\"; done\n"
               "echo $$ > \"$HOLD_DIR/pid\"\n"
            << real
            << " \"$@\" | { head -c 1200000; : > \"$HOLD_DIR/held\"; i=0;"
               " while [ ! -e \"$HOLD_DIR/release\" ] && [ $i -lt 3000 ]; do sleep 0.1;"
               " i=$((i+1)); done; cat; }\n";
        fs::permissions(tmp_.File("bin/genisoimage"), fs::perms::owner_all);
    }

    process::SpawnOptions StalledOptions(std::vector<std::string> args) {
        auto options = Options(std::move(args));
        options.extraEnv = {"PATH=" + tmp_.File("bin") + ":" + std::getenv("PATH"),
                            "HOLD_DIR=" + tmp_.File("hold"), "TMPDIR=" + tmp_.File("tmp")};
        return options;
    }

    // Starts the program, waits until the image tool has stalled mid-way,
    // sends SIGNAL, and collects what the program said and how it ended.
    CliResult RunAndSignal(std::vector<std::string> args, int signal, bool* exitedBySignal) {
        auto output = process::MakePipe();
        auto options = StalledOptions(std::move(args));
        options.stdOut = process::Redirect::ToFd(output->write.get());
        options.stdErr = process::Redirect::ToFd(output->write.get());
        auto child = process::Spawn(options);
        output->write.reset();
        if (!child)
            return {};
        std::string text;
        std::thread reader([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(output->read.get(), buffer, sizeof buffer)) != 0;) {
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    break;
                text.append(buffer, static_cast<size_t>(n));
            }
        });
        bool held = WaitFor([&] { return fs::exists(tmp_.File("hold/held")); });
        EXPECT_TRUE(held) << "the image tool reached the middle of the image";
        // Let the writer take what was delivered.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        child->Kill(signal);
        auto status = child->WaitFor(std::chrono::seconds(60));
        if (!status) {
            child->Kill(SIGKILL);
            status = child->Wait();
            ADD_FAILURE() << "the program did not end after the signal";
        }
        reader.join();
        *exitedBySignal = status->signaled;
        return {status->exited ? status->code : -1, text};
    }

    static bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 1200; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Processes of this test's image tool (not yet reaped zombies aside): in
    // its group and started with this test's HOLD_DIR. Process ids come round
    // again on a busy machine, so the group number alone could name another
    // program's processes once the tool is gone.
    int LiveToolProcesses() {
        std::string pid = Contents(tmp_.File("hold/pid"));
        if (pid.empty())
            return 0;
        int group = std::stoi(pid);
        const std::string mark = "HOLD_DIR=" + tmp_.File("hold");
        int live = 0;
        for (const auto& e : fs::directory_iterator("/proc")) {
            std::string stat = Contents(e.path().string() + "/stat");
            auto close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            int parent = 0, pgrp = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3)
                continue;
            if (pgrp != group || state == 'Z')
                continue;
            std::string environment = Contents(e.path().string() + "/environ");
            for (size_t at = 0; at < environment.size();) {
                size_t end = environment.find('\0', at);
                if (end == std::string::npos)
                    end = environment.size();
                if (environment.compare(at, end - at, mark) == 0) {
                    ++live;
                    break;
                }
                at = end + 1;
            }
        }
        return live;
    }

    // Kills what is left of this test's image tool, and nothing else.
    void KillToolGroup() {
        std::string pid = Contents(tmp_.File("hold/pid"));
        if (!pid.empty() && LiveToolProcesses() > 0)
            ::kill(-std::stoi(pid), SIGKILL);
    }

    static bool LooksLikeADisc(const std::string& file) {
        std::string bytes = Contents(file);
        return bytes.size() > 16 * 2048 + 6 && bytes.substr(16 * 2048 + 1, 5) == "CD001";
    }
};

struct SignalCase {
    const char* name;
    int signal;
    int exitCode;
    bool pseudoDrive; // else an image file
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class StopBySignalTest : public StalledWriteTest,
                         public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StopBySignalTest, StopsTheWriteInOrderAndLeavesNothingBehind) {
    const SignalCase& c = GetParam();
    std::string target = tmp_.File(c.pseudoDrive ? "out/disc.iso" : "out/movie.iso");
    std::vector<std::string> args = {"image", dvd_, target};
    if (c.pseudoDrive) {
        ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({target}));
        args = {"burn", "--yes", "0", dvd_};
    }
    bool bySignal = false;
    CliResult r = RunAndSignal(args, c.signal, &bySignal);
    EXPECT_FALSE(bySignal) << "the program ends by itself, after cleaning up";
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_TRUE(Has(r.output, "Stopping...")) << r.output;
    EXPECT_FALSE(Has(r.output, "successfully")) << r.output;
    EXPECT_FALSE(Has(r.output, "failed")) << "a stop is no failure: " << r.output;
    // No image, no partial file, no temporary file or folder, no tool left.
    EXPECT_TRUE(fs::is_empty(tmp_.File("out"))) << "nothing in the target's folder";
    EXPECT_TRUE(fs::is_empty(tmp_.File("tmp"))) << "no temporary folder";
    EXPECT_TRUE(WaitFor([&] { return LiveToolProcesses() == 0; })) << "the image tool is gone";
    KillToolGroup();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopBySignalTest,
                         ::testing::Values(SignalCase{"InterruptPseudoDrive", SIGINT, 130, true},
                                           SignalCase{"HangUpPseudoDrive", SIGHUP, 129, true},
                                           SignalCase{"TerminatePseudoDrive", SIGTERM, 143, true},
                                           SignalCase{"InterruptImageFile", SIGINT, 130, false},
                                           SignalCase{"HangUpImageFile", SIGHUP, 129, false},
                                           SignalCase{"TerminateImageFile", SIGTERM, 143, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Even a program killed outright leaves no file that passes for a disc: the
// volume descriptors are the last thing written.
TEST_F(StalledWriteTest, KilledWriteLeavesNoFileThatPassesForADisc) {
    std::string disc = tmp_.File("out/disc.iso");
    ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({disc}));
    bool bySignal = false;
    RunAndSignal({"burn", "--yes", "0", dvd_}, SIGKILL, &bySignal);
    KillToolGroup();
    EXPECT_TRUE(bySignal);
    ASSERT_GE(fs::file_size(disc), 600u * 1024) << "part of the image was written";
    EXPECT_FALSE(LooksLikeADisc(disc));
    EXPECT_TRUE(LsdvdTitles(disc).empty());
    // The half-written file is the user's to erase, not a blank disc.
    CliResult info = Run({"info", disc});
    EXPECT_TRUE(Has(info.output, "holds data")) << info.output;
}

// What a killed image write leaves in the target's folder and in TMPDIR.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The VIDEO_TS folder and every file in it, as they are.
std::vector<PathState> FolderState(const std::string& folder) {
    std::vector<PathState> state{PathState::Of(folder)};
    for (const auto& name : Entries(folder))
        state.push_back(PathState::Of(folder + "/" + name));
    return state;
}

// A write killed outright leaves its hidden temporary image and its staging
// folder (with a link into the user's VIDEO_TS); the next write removes both,
// through the link never, and leaves one image.
TEST_F(StalledWriteTest, NextWriteRemovesWhatAKilledWriteLeft) {
    std::string image = tmp_.File("out/movie.iso");
    auto videoTs = FolderState(dvd_);
    bool bySignal = false;
    RunAndSignal({"image", dvd_, image}, SIGKILL, &bySignal);
    KillToolGroup();
    ASSERT_TRUE(bySignal);
    auto left = Entries(tmp_.File("out"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".movie.iso.") && left[0].ends_with(".part")) << left[0];
    ASSERT_EQ(Entries(tmp_.File("tmp")).size(), 1u) << "the staging folder was left";

    auto options = Options({"image", dvd_, image});
    options.extraEnv = {"TMPDIR=" + tmp_.File("tmp")};
    CliResult r = Run(options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Entries(tmp_.File("out")), std::vector<std::string>{"movie.iso"});
    EXPECT_TRUE(fs::is_empty(tmp_.File("tmp")));
    EXPECT_EQ(LsdvdTitles(image).size(), 2u);
    EXPECT_TRUE(FolderState(dvd_) == videoTs) << "the VIDEO_TS folder is untouched";
}

// A write still running keeps its temporary image and staging folder while
// another write of the same image comes and goes.
TEST_F(StalledWriteTest, LeftoversOfALivingWriteAreKept) {
    std::string image = tmp_.File("out/movie.iso");
    auto options = StalledOptions({"image", dvd_, image});
    options.stdOut = process::Redirect::WriteFile(tmp_.File("first.out"));
    options.stdErr = process::Redirect::WriteFile(tmp_.File("first.err"));
    auto first = process::Spawn(options);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(tmp_.File("hold/held")); }));
    auto part = Entries(tmp_.File("out"));
    auto staging = Entries(tmp_.File("tmp"));
    ASSERT_EQ(part.size(), 1u);
    ASSERT_EQ(staging.size(), 1u);

    auto second = Options({"image", dvd_, image});
    second.extraEnv = {"TMPDIR=" + tmp_.File("tmp")};
    CliResult r = Run(second);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::exists(tmp_.File("out/" + part[0]))) << "the running write's file stays";
    EXPECT_EQ(Entries(tmp_.File("tmp")), staging) << "the running write's staging folder stays";
    EXPECT_EQ(LsdvdTitles(image).size(), 2u);

    first->Kill(SIGTERM);
    auto status = first->WaitFor(std::chrono::seconds(60));
    if (!status) {
        first->Kill(SIGKILL);
        status = first->Wait();
    }
    KillToolGroup();
    EXPECT_EQ(status->exited ? status->code : -1, 143) << Contents(tmp_.File("first.err"));
    EXPECT_EQ(Entries(tmp_.File("out")), std::vector<std::string>{"movie.iso"});
    EXPECT_TRUE(fs::is_empty(tmp_.File("tmp")));
}

// Started under nohup (SIGHUP ignored), a closed terminal does not stop the
// write: it finishes and exits 0.
TEST_F(StalledWriteTest, HangUpUnderNohupDoesNotStopTheWrite) {
    std::string image = tmp_.File("out/movie.iso");
    auto options = StalledOptions({"image", dvd_, image});
    options.argv.insert(options.argv.begin(), "nohup");
    options.stdOut = process::Redirect::WriteFile(tmp_.File("run.out"));
    options.stdErr = process::Redirect::WriteFile(tmp_.File("run.err"));
    auto child = process::Spawn(options);
    ASSERT_TRUE(child);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(tmp_.File("hold/held")); }));
    child->Kill(SIGHUP);
    // Time for the program to take a signal it should not have, before the
    // image tool goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ofstream(tmp_.File("hold/release")).close();
    auto status = child->WaitFor(std::chrono::seconds(120));
    if (!status) {
        child->Kill(SIGKILL);
        status = child->Wait();
        ADD_FAILURE() << "the program did not end";
    }
    KillToolGroup();
    std::string said = Contents(tmp_.File("run.err"));
    EXPECT_TRUE(status->exited) << said;
    EXPECT_EQ(status->code, 0) << said;
    EXPECT_FALSE(Has(said, "Stopping...")) << said;
    EXPECT_EQ(LsdvdTitles(image).size(), 2u);
}

// A rewritable disc (here a pseudo-drive holding an earlier image) that the
// folder would not fit once erased is refused before the erase question,
// with the numbers, and keeps what it holds; from the command line and from
// the burner's own command line with autostart alike.
TEST_F(CliTest, FolderThatWouldNotFitTheErasedDiscIsRefusedBeforeErasing) {
    const std::string earlier(300000, 'e');
    std::string disc = tmp_.File("disc.iso");
    const std::vector<std::vector<std::string>> ways = {{"burn", "--yes", "0", dvd_},
                                                        {dvd_, "fromapp", "autostart"}};
    for (const auto& args : ways) {
        SCOPED_TRACE(args[0]);
        std::ofstream(disc, std::ios::binary) << earlier;
        // Room for 1,000,000 bytes once erased: more than the file takes now,
        // less than the image needs.
        ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({disc + "|1000000"}));
        CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(Has(r.output, "There is not enough room on the disc.")) << r.output;
        EXPECT_TRUE(Has(r.output, "0.95 Mb can be written on the disc.")) << r.output;
        EXPECT_TRUE(Has(r.output, " Mb are needed for the DVD folder.")) << r.output;
        EXPECT_FALSE(Has(r.output, "erase")) << "nothing is asked: " << r.output;
        EXPECT_EQ(Contents(disc), earlier) << "the disc keeps what it holds";
    }
}

} // namespace
} // namespace morvane::burner
