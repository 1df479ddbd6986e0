// Whole builds through the component's interfaces with the real converter and
// the real dvdauthor: the DVD-Video folder they make, the progress they
// report, cancelling, failures, and the state they leave behind.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/authoring/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/process/process.h"
#include "tests/components/authoring/save_fixture.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring {

using morvane::test::ReadFile;
namespace {

using morvane::com::Bstr;
using morvane::com::ComPtr;
using test::Commands;
using test::Decompile;
using test::HasIntermediateFiles;
using test::ListTitles;
using test::VobrixSaveTest;

namespace fs = std::filesystem;

TEST_F(VobrixSaveTest, TwoClipsWithoutMenuGiveAPlayableDvdAndASecondSaveRedoesIt) {
    AddClip("clip & 'one' \xC3\xA9.mp4", 2.0);
    AddClip("two.mp4", 1.0);
    ASSERT_EQ(Title(0)->ChapterAdd(0.0), S_OK);
    ASSERT_EQ(Title(0)->ChapterAdd(1.0), S_OK);
    ApplyWizard(0);
    // One title at a time, so each reports within its own band (below).
    ComPtr<IDVDCreaterOptions> options;
    ASSERT_EQ(project.As(options), S_OK);
    ASSERT_EQ(options->put_TitlesAtOnce(1), S_OK);
    // Three missing levels, with characters the script must escape.
    std::string out = root / "level one/Tom & \"Jerry\" <\xC3\xA9>/dvd";

    ASSERT_EQ(Save(out), S_OK);
    auto tracks = ListTitles(out);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_NEAR(tracks[0].length, 2.0, 0.35);
    EXPECT_NEAR(tracks[1].length, 1.0, 0.35);
    EXPECT_EQ(tracks[0].chapters, 2);
    EXPECT_EQ(tracks[1].chapters, 1);
    std::string xml = Decompile(out, root / "decompiled");
    EXPECT_EQ(Commands(xml, "fpc"), (std::vector<std::string>{"jump title 1;"}));
    // The titles' own post commands (the title menu of the video manager has one too).
    EXPECT_EQ(Commands(xml.substr(xml.find("<titles>")), "post"),
              (std::vector<std::string>{"jump title 2;", "exit;"}));
    EXPECT_TRUE(fs::is_directory(out + "/AUDIO_TS"));
    EXPECT_FALSE(HasIntermediateFiles(temp));

    // Progress: the two titles share 0..70 by length (the first up to 46,
    // the second from 46), authoring reports 70..100, and 100 comes last.
    const auto& events = sink->events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 100);
    EXPECT_EQ(events.front(), 0);
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1], events[i]) << "event " << i;
    for (int16_t e : events)
        EXPECT_TRUE(e >= 0 && e <= 100);
    EXPECT_NE(std::find(events.begin(), events.end(), 46), events.end());

    std::string log = LogText();
    EXPECT_NE(log.find("Save " + out + "\r\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 17), "Out Save = S_OK\r\n");
    EXPECT_EQ(log.find("STAT:"), std::string::npos); // the tool's output is rolled back

    // Old content of VIDEO_TS goes, a dot-folder stays; the build is redone.
    std::ofstream(out + "/VIDEO_TS/old.txt") << "old";
    fs::create_directories(out + "/VIDEO_TS/sub/deeper");
    std::ofstream(out + "/VIDEO_TS/sub/deeper/file") << "old";
    fs::create_directories(out + "/VIDEO_TS/.keep");
    std::ofstream(out + "/VIDEO_TS/.keep/file") << "kept";
    sink->events.clear();
    ASSERT_EQ(Save(out), S_OK);
    EXPECT_FALSE(fs::exists(out + "/VIDEO_TS/old.txt"));
    EXPECT_FALSE(fs::exists(out + "/VIDEO_TS/sub"));
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/.keep/file"));
    tracks = ListTitles(out);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1].chapters, 1);
    EXPECT_EQ(sink->events.back(), 100);
    int32_t chapters = 0;
    EXPECT_EQ(Title(1)->get_ChaptersCount(&chapters), S_OK);
    EXPECT_EQ(chapters, 1); // the chapter at 0.0 added by the first build stays
}

TEST_F(VobrixSaveTest, CancelDuringTranscodingRemovesTheMoviesAndReportsNothingMore) {
    AddClip("a.mp4", 1.0);
    AddClip("b.mp4", 1.0);
    ApplyWizard(0);
    size_t cancelledAt = 0;
    sink->answer = [&](int16_t state) -> int16_t {
        // The first movie is complete: this event belongs to the second title.
        if (!cancelledAt && fs::exists(temp + "/movie_0.mpg")) {
            cancelledAt = sink->events.size();
            return -1;
        }
        return state;
    };
    std::string out = root / "out";
    EXPECT_EQ(Save(out), S_OK);
    ASSERT_GT(cancelledAt, 0u);
    EXPECT_EQ(sink->events.size(), cancelledAt); // no event after the cancel
    EXPECT_TRUE(fs::is_empty(temp));             // nothing of either movie is left
    EXPECT_TRUE(fs::is_empty(out + "/VIDEO_TS"));
    EXPECT_EQ(LogText().find("Out Save"), std::string::npos);
}

TEST_F(VobrixSaveTest, ARunningBuildKeepsTheProjectAsItWasWhenSaveStarted) {
    AddClip("a.mp4", 1.0);
    AddClip("b.mp4", 1.0);
    ApplyWizard(0);
    // A receiver that empties the project while the titles convert.
    bool emptied = false;
    sink->answer = [&](int16_t state) -> int16_t {
        if (!emptied) {
            emptied = true;
            EXPECT_EQ(project->MovieRemoveAt(1), S_OK);
            EXPECT_EQ(project->MovieRemoveAt(0), S_OK);
        }
        return state;
    };
    EXPECT_EQ(Save(root / "out"), S_OK) << lastError;
    EXPECT_TRUE(emptied);
    EXPECT_EQ(lastError.rfind("Disc check: 2 titles", 0), 0u) << lastError;
    EXPECT_EQ(sink->events.back(), 100);
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(VobrixSaveTest, CancelDuringAuthoringStopsTheToolAndFinishesTheBuild) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    // A stand-in for dvdauthor on PATH that reports progress and then hangs.
    std::string tools = root / "tools";
    fs::create_directories(tools);
    fs::create_symlink(SCRIPTED_TOOL, tools + "/dvdauthor");
    std::string path = std::getenv("PATH");
    ::setenv("PATH", (tools + ":" + path).c_str(), 1);
    ::setenv("SCRIPTED_TOOL_ACTIONS",
             ("-o|STAT: VOBU 3 at 0MB, 1 PGCs" + std::string(60, ' ') + "\n|-s|60000").c_str(), 1);
    // The last transcoding event may itself read 70; the movie file appears
    // only once its conversion is complete, so cancel after that.
    std::string movie = temp + "/movie_0.mpg";
    sink->answer = [movie](int16_t state) -> int16_t {
        return state >= 70 && state < 100 && fs::exists(movie) ? -1 : state;
    };
    HRESULT hr = Save(root / "out");
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("SCRIPTED_TOOL_ACTIONS");
    EXPECT_EQ(hr, S_OK);
    ASSERT_GE(sink->events.size(), 2u);
    EXPECT_EQ(sink->events[sink->events.size() - 2], 70);
    EXPECT_EQ(sink->events.back(), 100);
    std::string log = LogText();
    EXPECT_NE(log.find("Out Save = S_OK\r\n"), std::string::npos);
    EXPECT_EQ(log.find("STAT: VOBU"), std::string::npos);
    EXPECT_FALSE(HasIntermediateFiles(temp));
}

TEST_F(VobrixSaveTest, AFailingDvdauthorGivesSFalseAndKeepsItsOutputInTheLog) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    ASSERT_EQ(Title(0)->JumpToTitle(8), S_OK); // a title the disc does not have
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    std::string log = LogText();
    auto command = log.find("dvdauthor\" -x \"" + temp + "/zem_dvd_creater.xml\"\n");
    auto error = log.find("ERR:  Cannot jump to title #9");
    auto line = log.find("Create DVD Structure Error\r\n");
    EXPECT_NE(command, std::string::npos);
    EXPECT_NE(error, std::string::npos);
    EXPECT_NE(line, std::string::npos);
    EXPECT_LT(command, error);
    EXPECT_LT(error, line);
    EXPECT_EQ(log.find("Out Save"), std::string::npos);
    EXPECT_FALSE(HasIntermediateFiles(temp));
    EXPECT_NE(sink->events.back(), 100);
}

TEST_F(VobrixSaveTest, AConverterThatCannotWriteFailsTheBuild) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    ASSERT_EQ(project->SetTempDirectory(Bstr(root / "missing").get()), S_OK);
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    EXPECT_NE(LogText().find("Transcode Error 0: "), std::string::npos);
    EXPECT_EQ(LogText().find("Out Save"), std::string::npos);
}

TEST_F(VobrixSaveTest, TitlesOfUnknownLengthShareTheTranscodingBandEqually) {
    for (const char* name : {"a.m4v", "b.m4v"}) {
        ASSERT_TRUE(test::MakeRawClip(root / name, 1.0));
        ASSERT_EQ(project->MovieAdd(Bstr(root / name).get()), S_OK);
    }
    double duration = -1;
    ASSERT_EQ(Title(0)->get_Duration(&duration), S_OK);
    ASSERT_EQ(duration, 0.0);
    ApplyWizard(0);
    EXPECT_EQ(Save(root / "out"), S_OK);
    std::vector<int16_t> transcoding;
    for (int16_t e : sink->events) {
        if (e < 70)
            transcoding.push_back(e);
    }
    ASSERT_FALSE(transcoding.empty());
    EXPECT_EQ(transcoding.front(), 0);
    EXPECT_EQ(transcoding.back(), 35);
    for (int16_t e : transcoding)
        EXPECT_TRUE(e == 0 || e == 35) << e;
    EXPECT_EQ(sink->events.back(), 100);
    EXPECT_EQ(ListTitles(root / "out").size(), 2u);
}

TEST_F(VobrixSaveTest, NothingIsDoneWithoutTitlesAndNothingWithoutATemporaryFolder) {
    std::string before = LogText();
    EXPECT_EQ(Save(root / "empty"), S_OK);
    EXPECT_FALSE(fs::exists(root / "empty"));
    EXPECT_EQ(LogText(), before);
    EXPECT_TRUE(sink->events.empty());

    AddClip("a.mp4", 1.0);
    ASSERT_EQ(project->SetTempDirectory(nullptr), S_OK);
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    EXPECT_FALSE(fs::exists(root / "out"));
    EXPECT_NE(LogText().find("No temporary folder set\r\n"), std::string::npos);
    EXPECT_TRUE(sink->events.empty());
}

// Every step of a build with menus (conversions, menu encoding, spumux,
// dvdauthor with its quiet periods) keeps the receiver hearing the current
// value, so a caller's event pump never stalls.
TEST_F(VobrixSaveTest, TheReceiverHearsFromEveryStepOfABuildWithMenus) {
    AddCopies(9, 1.0);
    ApplyWizard(1); // two menu pages
    ASSERT_EQ(Save(root / "out"), S_OK) << lastError;
    EXPECT_EQ(ListTitles(root / "out").size(), 9u);
    const test::ProgressRecord& heard = sink->heard;
    ASSERT_FALSE(heard.Empty());
    EXPECT_EQ(heard.Values().back(), 100);
    for (size_t i = 1; i < heard.Size(); ++i)
        EXPECT_LE(heard.Values()[i - 1], heard.Values()[i]) << "event " << i;
    // Reported every 50 ms; a silent step used to leave seconds between two
    // events and sent a value only when it changed. Now the waiting steps
    // repeat the current value (the figure shows how often).
    size_t at = 0;
    test::ReportMilliseconds("nine_titles_longest_gap", heard.LongestGap(&at));
    size_t repeats = 0;
    for (size_t i = 1; i < heard.Size(); ++i)
        repeats += heard.Values()[i] == heard.Values()[i - 1] ? 1 : 0;
    EXPECT_GT(repeats, 0u);
}

// A stop answered in any state of the build ends it at once (the stand-ins
// would otherwise run for a minute), leaves no intermediate file and no
// partial disc, and is followed by no further event (but the final 100 of a
// build stopped while authoring).
TEST_F(VobrixSaveTest, AStopEndsTheBuildAtOnceInEveryState) {
    struct State {
        const char* name;
        const char* standIn; // tool replaced by a stand-in that waits a minute
        const char* marker;  // file that exists while the state lasts
        bool finalHundred;
    };
    const State states[] = {
        {"converting", nullptr, nullptr, false},
        {"adding the buttons", "spumux", "menu_0.mpg.xml", false},
        {"authoring", "dvdauthor", "zem_dvd_creater.xml", true},
    };
    AddCopies(2, 1.0);
    ApplyWizard(1);
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        if (state.standIn)
            UseStandIn(state.standIn, "-s|60000");
        sink->events.clear();
        size_t stoppedAt = 0;
        test::ProgressRecord::Clock::time_point stopTime;
        sink->answer = [&](int16_t value) -> int16_t {
            const bool inState = state.marker ? fs::exists(temp + "/" + state.marker)
                                              : sink->events.size() >= 3 && value < 70;
            if (stoppedAt == 0 && inState) {
                stoppedAt = sink->events.size();
                stopTime = test::ProgressRecord::Clock::now();
                return -1;
            }
            return value;
        };
        const std::string out = root / (std::string("out ") + state.name);
        EXPECT_EQ(Save(out), S_OK);
        const auto took = test::ProgressRecord::Clock::now() - stopTime;
        ASSERT_GT(stoppedAt, 0u);
        // The stand-ins would run for a minute: the figure shows the stop did
        // not wait for them.
        std::string figure = std::string("stop_while_") + state.name;
        std::replace(figure.begin(), figure.end(), ' ', '_');
        test::ReportMilliseconds(figure, took);
        EXPECT_EQ(sink->events.size(), stoppedAt + (state.finalHundred ? 1 : 0));
        if (state.finalHundred) {
            EXPECT_EQ(sink->events.back(), 100);
        }
        EXPECT_FALSE(HasIntermediateFiles(temp));
        EXPECT_TRUE(fs::is_empty(out + "/VIDEO_TS"));
        fs::remove_all(root / "tools");
    }
}

// File names are bytes: an output folder and a video whose names are not
// UTF-8, or hold a line break or a tab, give their DVD in exactly that
// folder; dvdauthor and spumux reach them under names of our own.
TEST_F(VobrixSaveTest, OutputFoldersAndVideosWithAnyBytesInTheirNames) {
    struct Case {
        const char* folder;
        const char* video;
    };
    const Case cases[] = {
        {"disc \xFF\xFE caf\xE9", "clip \xE9t\xE9.mp4"},
        {"two\nlines\tand a tab\r", "a\tb\nc.mp4"},
    };
    ASSERT_TRUE(test::MakeClip(root / "source.mp4", 1.0, false, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string out = root / c.folder;
        const std::string video = root / c.video;
        fs::copy_file(root / "source.mp4", video);
        ASSERT_EQ(project->MovieAdd(Bstr(video).get()), S_OK);
        ASSERT_EQ(project->MovieAdd(Bstr(video).get()), S_OK);
        Bstr name;
        ASSERT_EQ(Title(0)->get_FileName(name.Out()), S_OK);
        EXPECT_EQ(name.Utf8(), video); // the path comes back byte for byte
        // The intermediate files live inside the output folder, as the
        // converter application has them.
        const std::string work = out + "/Temp_DoNotDelete";
        fs::create_directories(work);
        ASSERT_EQ(project->SetTempDirectory(Bstr(work).get()), S_OK);
        ApplyWizard(1);

        ASSERT_EQ(Save(out), S_OK) << lastError;
        EXPECT_EQ(ListTitles(out).size(), 2u);
        // No intermediate file, script or link is left (the menu pictures
        // are the wizard's, which its Close removes).
        EXPECT_FALSE(HasIntermediateFiles(work));
        for (const auto& entry : fs::directory_iterator(work))
            EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
        ASSERT_EQ(project->MovieRemoveAt(1), S_OK);
        ASSERT_EQ(project->MovieRemoveAt(0), S_OK);
    }
    // Nothing was made beside the folders asked for.
    std::vector<std::string> entries = root.Entries();
    std::vector<std::string> expected = {
        "Documents",    "Temp & 'work' \xC3\xA9", cases[0].folder, cases[1].folder,
        cases[0].video, cases[1].video,           "registry",      "source.mp4"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
}

// A title whose video lies where the build deletes or writes is refused
// before anything is touched, and the description names the file.
TEST_F(VobrixSaveTest, AVideoInsideTheFoldersTheBuildEmptiesIsRefused) {
    const std::string out = root / "out";
    struct Case {
        std::string folder; // where the video lies
        std::string named;  // as the description names that folder
        const char* why;
    };
    const Case cases[] = {
        {out + "/VIDEO_TS", out + "/VIDEO_TS", "which the build empties"},
        {out + "/AUDIO_TS/deeper", out + "/AUDIO_TS", "which the build empties"},
        {temp, temp, "where the build writes its intermediate files"},
    };
    ASSERT_TRUE(test::MakeClip(root / "source.mp4", 1.0, false, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::create_directories(c.folder);
        const std::string video = c.folder + "/movie_0.mpg";
        fs::copy_file(root / "source.mp4", video, fs::copy_options::overwrite_existing);
        // Reached through a link, the video is still where it is.
        fs::remove(root / "link");
        fs::create_directory_symlink(c.folder, root / "link");
        ASSERT_EQ(project->MovieAdd(Bstr(root / "link/movie_0.mpg").get()), S_OK);
        sink->events.clear();
        EXPECT_EQ(Save(out), S_FALSE);
        EXPECT_EQ(lastError, "the video of title 1 (" + root / "link/movie_0.mpg" + ") lies in " +
                                 c.named + ", " + c.why);
        EXPECT_TRUE(fs::exists(video));
        EXPECT_TRUE(sink->events.empty());
        ASSERT_EQ(project->MovieRemoveAt(0), S_OK);
    }
}

TEST_F(VobrixSaveTest, FailuresDescribeTheirCause) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    ASSERT_EQ(Title(0)->JumpToTitle(8), S_OK); // a title the disc does not have
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    EXPECT_EQ(lastError,
              "dvdauthor could not make the DVD structure: Cannot jump to title #9, only 1 exist");
    ASSERT_EQ(Title(0)->Exit(), S_OK);

    ASSERT_EQ(project->SetTempDirectory(Bstr(root / "missing").get()), S_OK);
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    EXPECT_EQ(lastError.rfind("the converter could not read title 1 (" + root / "a.mp4" + ")", 0),
              0u)
        << lastError;

    std::ofstream(root / "file") << "a file where the output folder belongs";
    EXPECT_EQ(Save(root / "file/dvd"), S_FALSE);
    EXPECT_EQ(lastError, root / "file" + " is a file, not a folder");
}

// A small file system of its own for the output, which dvdauthor fills.
// Mounting needs the rights to do it; without them the test is skipped.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& where, const char* size) : where_(where) {
        fs::create_directories(where);
        morvane::process::SpawnOptions o;
        o.argv = {"mount", "-t", "tmpfs", "-o", std::string("size=") + size, "tmpfs", where};
        auto r = morvane::process::RunAndCapture(o);
        mounted_ = r && r->status.Success();
    }
    ~SmallFileSystem() {
        if (!mounted_)
            return;
        morvane::process::SpawnOptions o;
        o.argv = {"umount", where_};
        (void)morvane::process::RunAndCapture(o);
    }
    bool Mounted() const { return mounted_; }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST_F(VobrixSaveTest, AFullDiskIsNamedWithTheFileBeingWritten) {
    AddClip("a.mp4", 3.0);
    ApplyWizard(0);
    const std::string out = root / "small";
    SmallFileSystem small(out, "64k");
    if (!small.Mounted())
        GTEST_SKIP() << "no right to mount a file system here";
    EXPECT_EQ(Save(out), S_FALSE);
    EXPECT_EQ(lastError, "no space left on device while writing VTS_01_1.VOB");
    EXPECT_TRUE(fs::is_empty(out + "/VIDEO_TS")); // the partial disc is gone
}

} // namespace
} // namespace morvane::authoring
