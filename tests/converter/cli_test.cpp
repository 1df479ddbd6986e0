#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "converter/texts.h"
#include "platform/version/version.h"
#include "shell/regedit.h"
#include "tests/converter/cli_fixture.h"
#include "tests/converter/dvd_player.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using morvane::test::ReadFile;
using test::CliRun;
using test::CliTest;
using test::LastLine;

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
                                                 {"--version", clip},
                                                 {"create", "--preset", "99", clip},
                                                 {"create", "--preset", "No such preset", clip}}) {
        CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args) << "\n" << run.err;
        EXPECT_NE(run.err.find("Usage:"), std::string::npos);
    }
    CliRun help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("ambrel-cli create"), std::string::npos);
    EXPECT_NE(help.out.find("4 the DVD was made but"), std::string::npos);
}

TEST_F(CliTest, VersionIsTheProjectVersion) {
    CliRun run = Cli({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("ambrel-cli ") + MORVANE_PROJECT_FILE_VERSION + "\n");
    EXPECT_EQ(morvane::version::ReadFileVersion(AMBREL_CLI), MORVANE_PROJECT_FILE_VERSION);
}

TEST_F(CliTest, PresetsMarkTheStoredChoice) {
    CliRun first = Cli({"presets"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("\n*  1  NTSC"), std::string::npos) << first.out;
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '*'), 1);

    Settings().WriteInteger("Preset", 99); // beyond the list: the first is used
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

// The presets that fill a disc, by name: the estimate tells the fitted
// bitrate, and a short clip on "Fit to DVD" gets the DVD's peak rate and a
// disc far below the capacity.
TEST_F(CliTest, FitToDvdByName) {
    const std::string clip = ClipFile("clip.mp4");
    CliRun estimate = Cli({"estimate", "--preset", "Fit to DVD DL", clip});
    ASSERT_EQ(estimate.exitCode, 0) << estimate.err;
    EXPECT_NE(estimate.out.find("Fitted to the disc (7.96 Gb): video 9300 kbit/s (the most"),
              std::string::npos)
        << estimate.out;

    CliRun create =
        Cli({"create", "--output", work_ / "out", "--preset", "Fit to DVD", "--jobs", "1", clip});
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_NE(create.out.find("Fitted to the disc (4.38 Gb): video 9300 kbit/s"), std::string::npos)
        << create.out;
    // Said before the run: the preset, its standard, and that it stays chosen.
    EXPECT_NE(create.err.find("Preset 6 \"Fit to DVD\": NTSC, 720x480, 29.97 fps, video fitted "
                              "to 4700 MB (at most 9300 kbit/s)"),
              std::string::npos)
        << create.err;
    EXPECT_NE(create.err.find("(chosen with --preset, and kept for the next runs)\nCreating"),
              std::string::npos)
        << create.err;
    EXPECT_TRUE(fs::exists(work_ / "out/VIDEO_TS/VTS_01_1.VOB"));

    CliRun presets = Cli({"presets"});
    EXPECT_NE(
        presets.out.find("Fit to DVD (PAL)\n      720x576, 25.00 fps, video fitted to 4700 MB"),
        std::string::npos)
        << presets.out;
    CliRun wrongJobs = Cli({"estimate", "--jobs", "3", clip});
    EXPECT_EQ(wrongJobs.exitCode, 2);
    EXPECT_NE(wrongJobs.err.find("--jobs takes 1 or 2, not \"3\""), std::string::npos)
        << wrongJobs.err;
}

// Chapters come every whole number of minutes from 1 to 99; anything else
// is a usage error that says so.
class ChapterMinutesTest : public CliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChapterMinutesTest, RefusedAsUsageError) {
    CliRun run = Cli({"create", "--output", work_ / "out", "--chapters-every", GetParam(),
                      ClipFile("clip.mp4")});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(
        run.err.find(std::string("--chapters-every takes whole minutes from 1 to 99, not \"") +
                     GetParam() + "\""),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(work_ / "out"));
}

INSTANTIATE_TEST_SUITE_P(Values, ChapterMinutesTest,
                         ::testing::Values("0", "00", "-5", "0.0001", "1e-300", "2.5", "1e1", "+3",
                                           " 5", "five", "", "100", "0x10"));

// An estimate that had to leave files out says so in its exit status, as
// create does.
TEST_F(CliTest, EstimateWithSkippedFilesExitsWith4) {
    const std::string text = work_.Write("videos/notes.txt", "hello");
    CliRun run = Cli({"estimate", ClipFile("clip.mp4"), text});
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_EQ(run.out.rfind("Estimated size: ", 0), 0u) << run.out;
    EXPECT_NE(run.err.find(text + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 of 2 files added"), std::string::npos) << run.err;
}

// FFmpeg's own messages about a damaged source go to the diagnostic log,
// not between the program's lines on the terminal; --verbose shows them
// there too.
TEST_F(CliTest, FfmpegMessagesGoToTheDiagnosticLog) {
    const std::string whole = work_ / "videos/whole.mpg";
    fs::create_directories(work_ / "videos");
    ASSERT_EQ(test::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                             "sine=sample_rate=48000:duration=3", "-c:v", "mpeg2video", "-c:a",
                             "mp2", whole})
                  .exitCode,
              0);
    // Cut off within a packet: FFmpeg says "Packet corrupt" as it reads it.
    const std::string cut = work_.Write("videos/cut.mpg", ReadFile(whole).substr(0, 60000));
    const std::string documents = work_ / "documents";
    const std::vector<std::string> env = {"XDG_DOCUMENTS_DIR=" + documents};
    const std::string log = documents + "/Morvane/ambrel-cli_log.txt";
    const std::string warning = "[mpeg @ ";

    CliRun create = Cli({"create", "--output", work_ / "out", cut}, env);
    EXPECT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(create.err.find(warning), std::string::npos) << create.err;
    EXPECT_NE(ReadFile(log).find(warning), std::string::npos) << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("Packet corrupt"), std::string::npos) << ReadFile(log);
    // The build's own lines around them stay whole: the authoring tool's
    // output of a successful run is cut away, nothing written over.
    EXPECT_NE(ReadFile(log).find("\nOut Save = S_OK\r\n"), std::string::npos) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("dvdauthor"), std::string::npos) << ReadFile(log);

    CliRun quiet = Cli({"estimate", cut}, env);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find(warning), std::string::npos) << quiet.err;
    CliRun verbose = Cli({"estimate", "--verbose", cut}, env);
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find(warning), std::string::npos) << verbose.err;
}

TEST_F(CliTest, NoUsableFileExitsWith3) {
    const std::string text = work_.Write("videos/notes.txt", "hello");
    const std::string part = Copy(ClipFile("clip.mp4"), "VTS_01_1.VOB");
    const std::string missing = work_ / "videos/gone.mp4";
    CliRun run = Cli({"create", "--output", work_ / "out", text, part, missing, work_ / "videos"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    for (const auto& [file, id] :
         {std::pair{text, texts::kCannotOpenFile}, std::pair{part, texts::kNotATitle},
          std::pair{missing, texts::kInputMissing},
          std::pair{std::string(work_ / "videos"), texts::kInputIsFolder}})
        EXPECT_NE(run.err.find(file + ": " + shell::Text(id)), std::string::npos) << file << "\n"
                                                                                  << run.err;
    EXPECT_FALSE(fs::exists(work_ / "out/VIDEO_TS"));
}

// A folder of mixed videos: two usable ones of different shapes (one
// without sound), a DVD part and a file that is no video. The disc is made
// from the two; the skipped ones make the exit status 4.
TEST_F(CliTest, MixedFolderBecomesADiscWithAMenu) {
    const std::string a = Copy(ClipFile("a.mp4", {.seconds = 7.0}), "holiday.mp4");
    const std::string b =
        Copy(ClipFile("b.mkv", {.seconds = 1.5, .size = "320x180", .rate = 30, .audio = false}),
             "silent clip.mkv");
    const std::string part = Copy(ClipFile("clip.mp4"), "VTS_01_1.VOB");
    const std::string text = work_.Write("videos/readme.txt", "not a video");
    const std::string out = work_ / "out";
    const std::string burner = InstallBurner();

    CliRun run = Cli({"create", "--output", out, "--preset", "1", "--chapters-every", "1", "--then",
                      "burn-now", a, text, b, part});
    ASSERT_EQ(run.exitCode, 4) << run.err;
    EXPECT_NE(run.err.find(text + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(part + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 of 4 files added"), std::string::npos) << run.err;
    EXPECT_EQ(LastLine(run.out), "DVD-Video folder: " + out + " (2 titles)") << run.out;
    EXPECT_NE(run.out.find("\nDisc check: 2 titles, 1 menu page, 2 buttons: all lead where they "
                           "should\n"),
              std::string::npos)
        << run.out;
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
    // Every whole minute: a 7-second title has its first chapter only.
    EXPECT_EQ(std::atoi(lsdvd.output.c_str() + chapters + 10), 1) << lsdvd.output;

    const std::string unauthored = work_ / "unauthored";
    fs::create_directories(unauthored);
    morvane::process::SpawnOptions unauthor;
    unauthor.argv = {"dvdunauthor", out};
    unauthor.workingDirectory = unauthored;
    const auto back = morvane::process::RunAndCapture(unauthor);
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

// How the burner's end shows in the exit status: a burner that runs and
// succeeds gives 0; one that exits non-zero or cannot be started gives 1
// with a message naming it (the DVD is made all the same).
struct BurnerCase {
    const char* name;
    std::string tail; // the stand-in's last line
    bool executable;
    int exitCode;
    shell::TextId message;
};

void PrintTo(const BurnerCase& c, std::ostream* os) {
    *os << c.name;
}

class CliBurnerTest : public CliTest, public ::testing::WithParamInterface<BurnerCase> {};

TEST_P(CliBurnerTest, ExitStatus) {
    const std::string burner = InstallBurner(GetParam().tail);
    if (!GetParam().executable)
        fs::permissions(burner, fs::perms::owner_read | fs::perms::owner_write);
    const std::string out = work_ / "out";
    CliRun run = Cli({"create", "--output", out, "--then", "burn", ClipFile("clip.mp4")});
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
    if (GetParam().exitCode != 0) {
        EXPECT_NE(run.err.find(burner + ": " + shell::Text(GetParam().message)), std::string::npos)
            << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBurnerTest,
    ::testing::Values(BurnerCase{"succeeds", "exit 0", true, 0, texts::kBurnerFailed},
                      BurnerCase{"fails", "echo 'torvesk: no disc' >&2; exit 3", true, 1,
                                 texts::kBurnerFailed},
                      BurnerCase{"cannot start", "exit 0", false, 1, texts::kBurnerNotStarted}));

// Paths far longer than 260 characters are taken whole, for the videos and
// the output folder.
TEST_F(CliTest, LongPathsAreTakenWhole) {
    std::string deep = "videos";
    while (deep.size() < 300)
        deep += "/a folder with a rather long name";
    const std::string clip = Copy(ClipFile("clip.mp4"), deep + "/clip.mp4");
    const std::string out = work_ / (deep + "/out");
    ASSERT_GT(clip.size(), 300u);
    CliRun run = Cli({"create", "--output", out, clip});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Title 1: " + clip + " ("), std::string::npos) << run.out;
    EXPECT_EQ(LastLine(run.out), "DVD-Video folder: " + out + " (1 title)");
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_EQ(Settings().ReadString("LastOutputFolder", ""), out);
}

// Control characters in file names reach the terminal only as visible
// escapes: in the titles, in the message about a skipped file, nowhere raw.
TEST_F(CliTest, ControlCharactersInNamesArePrintedAsEscapes) {
    const std::string clip = Copy(ClipFile("clip.mp4"), "clear\x1b[2J.mp4");
    const std::string text = work_.Write("videos/bell\a.txt", "not a video");
    CliRun run = Cli({"create", "--output", work_ / "out", clip, text});
    EXPECT_EQ(run.exitCode, 4) << run.err;
    for (const char raw : {'\x1b', '\a'}) {
        EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(raw), std::string::npos) << run.err;
    }
    EXPECT_NE(run.out.find("Title 1: " + work_ / "videos/clear\\x1B[2J.mp4 ("), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find(work_ / "videos/bell\\x07.txt: "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(work_ / "out/VIDEO_TS/VIDEO_TS.IFO"));
}

// Settings stored with the wrong type read as absent, and the run writes
// values of the right type in their place.
TEST_F(CliTest, WrongTypedSettingsAreReplaced) {
    Settings().WriteString("Preset", "two");
    Settings().WriteInteger("LastOutputFolder", 5);
    CliRun presets = Cli({"presets"});
    ASSERT_EQ(presets.exitCode, 0) << presets.err;
    EXPECT_NE(presets.out.find("\n*  1  "), std::string::npos) << presets.out;

    const std::string out = work_ / "out";
    CliRun run = Cli({"create", "--output", out, ClipFile("clip.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Preset 1 \"NTSC DVD - standard quality (about 2 hours)\": NTSC, "
                           "720x480, 29.97 fps, video "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("(the one used last time; choose another with --preset)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Settings().ReadInteger("Preset", -5), 1);
    EXPECT_EQ(Settings().ReadString("LastOutputFolder", ""), out);
}

} // namespace
} // namespace morvane::converter
