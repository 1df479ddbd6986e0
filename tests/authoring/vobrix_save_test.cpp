// Whole builds through the component's interfaces with the real converter and
// the real dvdauthor: the DVD-Video folder they make, the progress they
// report, cancelling, failures, and the state they leave behind.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/process/process.h"
#include "tests/authoring/test_media.h"
#include "tests/authoring/vobrix_fixture.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring {

using morvane::test::ReadFile;
namespace {

using morvane::com::Bstr;
using morvane::com::ComPtr;

namespace fs = std::filesystem;

// One title as lsdvd reports it: its length in seconds and its count of chapters.
struct Track {
    double length = 0;
    int chapters = 0;
};

// The titles of a DVD-Video folder as lsdvd reads them.
std::vector<Track> ListTitles(const std::string& folder) {
    // Runs lsdvd with XML output and the chapter listing, then cuts the text by hand. Each <track>
    // runs up to its </track>, the length is the number just after <length>, and each <chapter>
    // tag is counted. A failed run gives no tracks.
    morvane::process::SpawnOptions o;
    o.argv = {"lsdvd", "-Ox", "-c", folder};
    o.stdErr = morvane::process::Redirect::Null();
    auto r = morvane::process::RunAndCapture(o, false);
    std::vector<Track> tracks;
    if (!r)
        return tracks;
    const std::string& xml = r->output;
    size_t at = 0;
    while ((at = xml.find("<track>", at)) != std::string::npos) {
        size_t end = xml.find("</track>", at);
        std::string track = xml.substr(at, end - at);
        Track t;
        auto length = track.find("<length>");
        // Eight is the length of "<length>", so atof starts at the number.
        t.length = std::atof(track.c_str() + length + 8);
        for (size_t c = 0; (c = track.find("<chapter>", c)) != std::string::npos; ++c)
            ++t.chapters;
        tracks.push_back(t);
        at = end;
    }
    return tracks;
}

// The authoring script dvdunauthor recovers from a DVD-Video folder.
std::string Decompile(const std::string& folder, const std::string& workFolder) {
    // dvdunauthor writes dvdauthor.xml into its working directory; if it cannot be run, the result
    // is empty.
    fs::create_directories(workFolder);
    morvane::process::SpawnOptions o;
    o.argv = {"dvdunauthor", folder};
    o.workingDirectory = workFolder;
    auto r = morvane::process::RunAndCapture(o);
    return r ? test::ReadFile(workFolder + "/dvdauthor.xml") : std::string();
}

// The text of every <fpc> or <post> element, without the blanks around it.
std::vector<std::string> Commands(const std::string& xml, const std::string& element) {
    std::vector<std::string> out;
    const std::string open = "<" + element + ">", close = "</" + element + ">";
    // Each search resumes at the end of the last match. An opening tag with no closing tag ends
    // the scan, and an element holding only blanks gives an empty string.
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        size_t end = xml.find(close, at);
        if (end == std::string::npos)
            break;
        std::string text = xml.substr(at, end - at);
        size_t first = text.find_first_not_of(" \t\r\n");
        size_t last = text.find_last_not_of(" \t\r\n");
        out.push_back(first == std::string::npos ? "" : text.substr(first, last - first + 1));
        at = end;
    }
    return out;
}

// True while the temporary folder still holds a movie_ or menu_ file or zem_dvd_creater.xml;
// rfind(prefix, 0) == 0 tests for a prefix.
bool HasIntermediateFiles(const std::string& temp) {
    for (const auto& entry : fs::directory_iterator(temp)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("movie_", 0) == 0 || name.rfind("menu_", 0) == 0 ||
            name == "zem_dvd_creater.xml")
            return true;
    }
    return false;
}

class VobrixSaveTest : public test::VobrixTest {
protected:
    void SetUp() override {
        VobrixTest::SetUp();
        fs::create_directories(temp);
        project = NewProject();
        // The temporary folder is created before the project is told to use it.
        ASSERT_EQ(project->SetTempDirectory(Bstr(temp).get()), S_OK);
    }
    void TearDown() override {
        // The project is released before the base TearDown runs.
        project.reset();
        VobrixTest::TearDown();
    }
    void AddClip(const std::string& name, double seconds) {
        std::string path = root / name;
        ASSERT_TRUE(test::MakeClip(path, seconds, false, false));
        ASSERT_EQ(project->MovieAdd(Bstr(path).get()), S_OK);
    }
    // Takes a title by zero-based index; a failed lookup is reported but still returns the empty
    // pointer.
    ComPtr<IMovieParams> Title(int32_t index) {
        ComPtr<IMovieParams> t;
        EXPECT_EQ(project->MovieGetAt(index, t.Put()), S_OK);
        return t;
    }
    // Applies the wizard of the given type; every test here uses type 0.
    void ApplyWizard(int32_t type) {
        ComPtr<IUnknown> wizard;
        ASSERT_EQ(project->GetWizard(type, wizard.Put()), S_OK);
        ComPtr<IWizardDVDBase> base;
        ASSERT_EQ(wizard.As(base), S_OK);
        ASSERT_EQ(base->Apply(), S_OK);
    }
    HRESULT Save(const std::string& folder) { return project->Save(Bstr(folder).get()); }

    // The folder name holds an ampersand, quotes and non-ASCII bytes, so the build must pass paths
    // through untouched.
    std::string temp = root / "Temp & 'work' \xC3\xA9";
    ComPtr<IDVDCreater> project;
};

TEST_F(VobrixSaveTest, TwoClipsWithoutMenuGiveAPlayableDvdAndASecondSaveRedoesIt) {
    AddClip("clip & 'one' \xC3\xA9.mp4", 2.0);
    AddClip("two.mp4", 1.0);
    ASSERT_EQ(Title(0)->ChapterAdd(0.0), S_OK);
    ASSERT_EQ(Title(0)->ChapterAdd(1.0), S_OK);
    ApplyWizard(0);
    // Three missing levels, with characters the script must escape.
    std::string out = root / "level one/Tom & \"Jerry\" <\xC3\xA9>/dvd";

    ASSERT_EQ(Save(out), S_OK);
    // Two titles of about 2 and 1 seconds, each within 0.35, with 2 and 1 chapters. In the
    // recovered script, play starts at title 1, title 1 then jumps to title 2, and title 2 exits.
    auto tracks = ListTitles(out);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_NEAR(tracks[0].length, 2.0, 0.35);
    EXPECT_NEAR(tracks[1].length, 1.0, 0.35);
    EXPECT_EQ(tracks[0].chapters, 2);
    EXPECT_EQ(tracks[1].chapters, 1);
    std::string xml = Decompile(out, root / "decompiled");
    EXPECT_EQ(Commands(xml, "fpc"), (std::vector<std::string>{"jump title 1;"}));
    EXPECT_EQ(Commands(xml, "post"), (std::vector<std::string>{"jump title 2;", "exit;"}));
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
    // With lengths 2 and 1, the first title ends at 70 × 2 / 3 = 46.7, which is reported as 46.
    EXPECT_NE(std::find(events.begin(), events.end(), 46), events.end());

    std::string log = LogText();
    EXPECT_NE(log.find("Save " + out + "\r\n"), std::string::npos);
    // "Out Save = S_OK\r\n" is 17 characters long, so the log must end with exactly that line.
    EXPECT_EQ(log.substr(log.size() - 17), "Out Save = S_OK\r\n");
    EXPECT_EQ(log.find("STAT:"), std::string::npos); // the tool's output is rolled back

    // Old content of VIDEO_TS goes, a dot-folder stays; the build is redone.
    std::ofstream(out + "/VIDEO_TS/old.txt") << "old";
    fs::create_directories(out + "/VIDEO_TS/sub/deeper");
    std::ofstream(out + "/VIDEO_TS/sub/deeper/file") << "old";
    fs::create_directories(out + "/VIDEO_TS/.keep");
    std::ofstream(out + "/VIDEO_TS/.keep/file") << "kept";
    // Events are cleared so that the second build's last event is checked on its own.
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
    // Answering -1 cancels. cancelledAt holds how many events were recorded when the cancel was
    // answered, and that must remain the final count.
    sink->answer = [&](int16_t state) -> int16_t {
        // The first movie is complete: this event belongs to the second title.
        if (!cancelledAt && fs::exists(temp + "/movie_0.mpg")) {
            cancelledAt = sink->events.size();
            return -1;
        }
        return state;
    };
    std::string out = root / "out";
    // A cancelled build still returns S_OK, but it writes no Out Save line.
    EXPECT_EQ(Save(out), S_OK);
    ASSERT_GT(cancelledAt, 0u);
    EXPECT_EQ(sink->events.size(), cancelledAt); // no event after the cancel
    EXPECT_TRUE(fs::is_empty(temp));             // nothing of either movie is left
    EXPECT_TRUE(fs::is_empty(out + "/VIDEO_TS"));
    EXPECT_EQ(LogText().find("Out Save"), std::string::npos);
}

TEST_F(VobrixSaveTest, CancelDuringAuthoringStopsTheToolAndFinishesTheBuild) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    // A stand-in for dvdauthor on PATH that reports progress and then hangs.
    std::string tools = root / "tools";
    fs::create_directories(tools);
    // The scripted tool is linked in as dvdauthor ahead of the real one on PATH. Its actions come
    // from SCRIPTED_TOOL_ACTIONS: print a STAT progress line, then keep running with -s 60000.
    fs::create_symlink(SCRIPTED_TOOL, tools + "/dvdauthor");
    std::string path = std::getenv("PATH");
    ::setenv("PATH", (tools + ":" + path).c_str(), 1);
    ::setenv("SCRIPTED_TOOL_ACTIONS",
             ("-o|STAT: VOBU 3 at 0MB, 1 PGCs" + std::string(60, ' ') + "\n|-s|60000").c_str(), 1);
    // The last transcoding event may itself read 70; the movie file appears
    // only once its conversion is complete, so cancel after that.
    std::string movie = temp + "/movie_0.mpg";
    sink->answer = [movie](int16_t state) -> int16_t {
        // Cancels on the first state from 70 up to, but not including, 100 once movie_0.mpg
        // exists, that is, during authoring.
        return state >= 70 && state < 100 && fs::exists(movie) ? -1 : state;
    };
    HRESULT hr = Save(root / "out");
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("SCRIPTED_TOOL_ACTIONS");
    EXPECT_EQ(hr, S_OK);
    ASSERT_GE(sink->events.size(), 2u);
    // After the cancel the build still reports 100, right after the 70 that was cancelled, and the
    // tool's STAT line is left out of the log.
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
    // Index 8 shows up as title #9 in dvdauthor's message, and the disc has only one title, so
    // authoring fails.
    ASSERT_EQ(Title(0)->JumpToTitle(8), S_OK); // a title the disc does not have
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    std::string log = LogText();
    auto command = log.find("dvdauthor\" -x \"" + temp + "/zem_dvd_creater.xml\"\n");
    auto error = log.find("ERR:  Cannot jump to title #9");
    auto line = log.find("Create DVD Structure Error\r\n");
    EXPECT_NE(command, std::string::npos);
    EXPECT_NE(error, std::string::npos);
    EXPECT_NE(line, std::string::npos);
    // The command line, the tool's error and the component's own error line must appear in this
    // order.
    EXPECT_LT(command, error);
    EXPECT_LT(error, line);
    EXPECT_EQ(log.find("Out Save"), std::string::npos);
    EXPECT_FALSE(HasIntermediateFiles(temp));
    // The build stops short of 100.
    EXPECT_NE(sink->events.back(), 100);
}

TEST_F(VobrixSaveTest, AConverterThatCannotWriteFailsTheBuild) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    // A temporary folder that does not exist makes the conversion fail.
    ASSERT_EQ(project->SetTempDirectory(Bstr(root / "missing").get()), S_OK);
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    EXPECT_NE(LogText().find("Transcode Error 0: "), std::string::npos);
    EXPECT_EQ(LogText().find("Out Save"), std::string::npos);
}

TEST_F(VobrixSaveTest, TitlesOfUnknownLengthShareTheTranscodingBandEqually) {
    for (const char* name : {"a.m4v", "b.m4v"}) {
        // Raw clips give each title a duration of 0, so the 0..70 band is split evenly and the
        // events below 70 can only be 0 and 35.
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
    // With no titles, Save returns S_OK and does nothing: no folder, no log line, no event.
    EXPECT_EQ(Save(root / "empty"), S_OK);
    EXPECT_FALSE(fs::exists(root / "empty"));
    EXPECT_EQ(LogText(), before);
    EXPECT_TRUE(sink->events.empty());

    AddClip("a.mp4", 1.0);
    // A null temporary folder makes Save return S_FALSE before any work, leaving only the log line
    // checked below.
    ASSERT_EQ(project->SetTempDirectory(nullptr), S_OK);
    EXPECT_EQ(Save(root / "out"), S_FALSE);
    EXPECT_FALSE(fs::exists(root / "out"));
    EXPECT_NE(LogText().find("No temporary folder set\r\n"), std::string::npos);
    EXPECT_TRUE(sink->events.empty());
}

} // namespace
} // namespace morvane::authoring
