#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "converter/messages.h"
#include "platform/process/process.h"
#include "shell/regedit.h"
#include "tests/converter/component_fixture.h"
#include "tests/converter/dvd_player.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {

using morvane::test::ReadFile;
namespace {

namespace fs = std::filesystem;
using morvane::process::Redirect;

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const size_t at = trimmed.rfind('\n');
    return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
}

class CliTest : public test::ComponentTest {
protected:
    CliRun Cli(std::vector<std::string> args) {
        morvane::process::SpawnOptions options;
        options.argv = {AMBREL_CLI};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.stdIn = Redirect::Null();
        options.stdOut = Redirect::WriteFile(work_ / "stdout.txt");
        options.stdErr = Redirect::WriteFile(work_ / "stderr.txt");
        std::string error;
        std::optional<morvane::process::Child> child = morvane::process::Spawn(options, &error);
        EXPECT_TRUE(child) << error;
        CliRun run;
        if (!child)
            return run;
        morvane::process::ExitStatus status = child->Wait();
        run.exitCode = status.exited ? status.code : 128 + status.signal;
        run.out = ReadFile(work_ / "stdout.txt");
        run.err = ReadFile(work_ / "stderr.txt");
        return run;
    }
    std::string Copy(const std::string& clip, const std::string& name) {
        const std::string path = work_ / ("videos/" + name);
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(clip, path, fs::copy_options::overwrite_existing);
        return path;
    }
    static morvane::shell::TRegedit Settings() {
        return morvane::shell::TRegedit("SOFTWARE\\Morvane\\Ambrel");
    }
};

TEST_F(CliTest, UsageErrors) {
    const std::string clip = ClipFile("clip.mp4");
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"frobnicate"},
                                                 {"create"},
                                                 {"create", "--then", "later", clip},
                                                 {"create", "--chapters-every", "0", clip},
                                                 {"create", "--output"},
                                                 {"presets", clip},
                                                 {"estimate", "--yes", clip},
                                                 {"create", "--preset", "99", clip},
                                                 {"create", "--preset", "No such preset", clip}}) {
        CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args) << "\n" << run.err;
        EXPECT_NE(run.err.find("Usage:"), std::string::npos);
    }
    CliRun help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("ambrel-cli create"), std::string::npos);
}

TEST_F(CliTest, PresetsMarkTheStoredChoice) {
    CliRun first = Cli({"presets"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("\n*  1  NTSC"), std::string::npos) << first.out;
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '*'), 1);

    Settings().WriteInteger("Preset", 7); // beyond the list: the first is used
    CliRun clamped = Cli({"presets"});
    EXPECT_EQ(clamped.out.rfind("*  0  ", 0), 0u) << clamped.out;
}

TEST_F(CliTest, EstimatePrintsKilobytesAndTheSizeText) {
    CliRun run = Cli({"estimate", "--preset", "0", ClipFile("clip.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string kilobytes, text;
    std::getline(lines, kilobytes);
    std::getline(lines, text);
    long long kb = 0;
    EXPECT_EQ(std::sscanf(kilobytes.c_str(), "Estimated size: %lld KB", &kb), 1) << run.out;
    EXPECT_GT(kb, 0);
    // "N.NN Mb" with the user's decimal separator.
    ASSERT_GE(text.size(), 7u) << run.out;
    EXPECT_EQ(text.substr(text.size() - 3), " Mb");
    EXPECT_TRUE(text[text.size() - 6] == '.' || text[text.size() - 6] == ',') << text;
}

TEST_F(CliTest, NoUsableFileExitsWith3) {
    const std::string text = work_.Write("videos/notes.txt", "hello");
    const std::string part = Copy(ClipFile("clip.mp4"), "VTS_01_1.VOB");
    CliRun run = Cli({"create", "--output", work_ / "out", text, part});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(text + ": " + MessageText(StringTable::MainWindow, "IDS_7")),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(part + ": " + MessageText(StringTable::MainWindow, "IDS_8")),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(work_ / "out/VIDEO_TS"));
}

// A folder of mixed videos: two usable ones of different shapes (one
// without sound), a DVD part and a file that is no video.
TEST_F(CliTest, MixedFolderBecomesADiscWithAMenu) {
    const std::string a = Copy(ClipFile("a.mp4", {.seconds = 2.0}), "holiday.mp4");
    const std::string b =
        Copy(ClipFile("b.mkv", {.seconds = 1.5, .size = "320x180", .rate = 30, .audio = false}),
             "silent clip.mkv");
    const std::string part = Copy(ClipFile("clip.mp4"), "VTS_01_1.VOB");
    const std::string text = work_.Write("videos/readme.txt", "not a video");
    const std::string out = work_ / "out";
    // The installation's burner: a stand-in that writes its arguments.
    const std::string burner =
        work_.Write("bin/torvesk",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    fs::permissions(burner, fs::perms::owner_all);
    morvane::shell::TRegedit("SOFTWARE\\Morvane\\AppPaths",
                             morvane::shell::TRegedit::Root::LocalMachine)
        .WriteString("Torvesk", burner);

    CliRun run = Cli({"create", "--output", out, "--preset", "1", "--chapters-every", "0.01",
                      "--then", "burn-now", a, text, b, part});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(text + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(part + ": "), std::string::npos) << run.err;
    EXPECT_EQ(LastLine(run.out), "DVD-Video folder: " + out + " (2 titles)") << run.out;
    EXPECT_NE(run.out.find("Title 2: " + b), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(burner + ".args"), out + "\nfromapp\nautostart\n");
    EXPECT_FALSE(fs::exists(out + "/Temp_DoNotDelete"));
    EXPECT_TRUE(fs::is_directory(out + "/AUDIO_TS"));

    test::ToolRun lsdvd = test::RunTool({"lsdvd", "-c", out});
    EXPECT_EQ(lsdvd.exitCode, 0) << lsdvd.output;
    EXPECT_NE(lsdvd.output.find("Title: 02"), std::string::npos) << lsdvd.output;
    const size_t first = lsdvd.output.find("Title: 01,");
    const size_t chapters = lsdvd.output.find("Chapters: ", first);
    ASSERT_NE(chapters, std::string::npos) << lsdvd.output;
    EXPECT_GE(std::atoi(lsdvd.output.c_str() + chapters + 10), 2) << lsdvd.output;

    const std::string unauthored = work_ / "unauthored";
    fs::create_directories(unauthored);
    morvane::process::SpawnOptions unauthor;
    unauthor.argv = {"dvdunauthor", out};
    unauthor.workingDirectory = unauthored;
    std::optional<morvane::process::RunResult> back = morvane::process::RunAndCapture(unauthor);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->status.Success()) << back->output;
    EXPECT_NE(ReadFile(unauthored + "/dvdauthor.xml").find("<menus"), std::string::npos);

    test::PlayReport play = test::PlayDvdFolder(out);
    EXPECT_EQ(play.titles, 2) << play.error;
    EXPECT_TRUE(play.menuShown);
    EXPECT_GT(play.titleBlocks, 0) << play.error;

    EXPECT_EQ(Settings().ReadString("LastOutputFolder", ""), out);
    EXPECT_EQ(Settings().ReadInteger("Preset", -5), 1);

    // Without a terminal and without --yes the existing disc is not replaced.
    const auto before = fs::last_write_time(out + "/VIDEO_TS/VIDEO_TS.IFO");
    CliRun again = Cli({"create", "--output", out, a});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("--yes"), std::string::npos) << again.err;
    EXPECT_EQ(fs::last_write_time(out + "/VIDEO_TS/VIDEO_TS.IFO"), before);
}

// Ctrl+C during the build: the terminal signals the whole process group.
TEST_F(CliTest, InterruptLeavesNoIntermediateFileAndNoProcess) {
    const std::string clip = ClipFile("long.mp4", {.seconds = 20.0, .size = "320x240"});
    const std::string out = work_ / "out";
    std::optional<morvane::process::Pipe> pipe = morvane::process::MakePipe();
    ASSERT_TRUE(pipe);
    morvane::process::SpawnOptions options;
    options.argv = {AMBREL_CLI, "create", "--output", out, clip, clip};
    options.stdIn = Redirect::Null();
    options.stdOut = Redirect::Null();
    options.stdErr = Redirect::ToFd(pipe->write.get());
    options.newProcessGroup = true;
    std::optional<morvane::process::Child> child = morvane::process::Spawn(options);
    ASSERT_TRUE(child);
    pipe->write.reset();
    const pid_t group = child->Pid();

    // Wait for the build to get going, then press Ctrl+C; read on until the
    // program has closed its end, so it never waits on a full pipe.
    std::string err;
    bool pressed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!pressed && err.find("Progress: 10%") != std::string::npos) {
            ASSERT_EQ(kill(-group, SIGINT), 0);
            pressed = true;
        }
        pollfd fd{pipe->read.get(), POLLIN, 0};
        if (poll(&fd, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(pipe->read.get(), buffer, sizeof buffer);
        if (got <= 0)
            break;
        err.append(buffer, static_cast<size_t>(got));
    }
    ASSERT_TRUE(pressed) << err;
    morvane::process::ExitStatus status = child->Wait();
    EXPECT_TRUE(status.exited) << status.Describe();
    EXPECT_EQ(status.code, 130);

    EXPECT_EQ(kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "a process of the run outlived it";
    EXPECT_FALSE(fs::exists(out + "/Temp_DoNotDelete"));
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(entry.is_directory()) << "left behind: " << entry.path();
        EXPECT_EQ(name.find("movie_"), std::string::npos);
    }
}

} // namespace
} // namespace morvane::converter
