// Whole builds through the component's interfaces: a project with a
// temporary folder and a progress sink, clips made with ffmpeg, and readers
// of the DVD-Video folder a build makes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/authoring/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/error_description.h"
#include "platform/process/process.h"
#include "tests/components/authoring/test_media.h"
#include "tests/components/authoring/vobrix_fixture.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::test {

namespace fs = std::filesystem;
using morvane::com::Bstr;
using morvane::com::ComPtr;

// One title as lsdvd reports it: its length in seconds and how many chapter elements it lists.
struct Track {
    double length = 0;
    int chapters = 0;
};

// The titles of a DVD-Video folder as lsdvd reads them.
inline std::vector<Track> ListTitles(const std::string& folder) {
    // With -Ox lsdvd prints XML and with -c it lists chapters; its error output is discarded so
    // only the XML is captured.
    morvane::process::SpawnOptions o;
    o.argv = {"lsdvd", "-Ox", "-c", folder};
    o.stdErr = morvane::process::Redirect::Null();
    auto r = morvane::process::RunAndCapture(o, false);
    std::vector<Track> tracks;
    // A failed run yields no titles, so callers see an empty list.
    if (!r)
        return tracks;
    const std::string& xml = r->output;
    size_t at = 0;
    // Each pass cuts out one track element and continues searching from its closing tag.
    while ((at = xml.find("<track>", at)) != std::string::npos) {
        size_t end = xml.find("</track>", at);
        std::string track = xml.substr(at, end - at);
        Track t;
        auto length = track.find("<length>");
        // The number starts right after the eight characters of the length tag, and atof stops at
        // the following markup.
        t.length = std::atof(track.c_str() + length + 8);
        // Counting restarts one character past each match, so every chapter element is counted
        // once.
        for (size_t c = 0; (c = track.find("<chapter>", c)) != std::string::npos; ++c)
            ++t.chapters;
        tracks.push_back(t);
        at = end;
    }
    return tracks;
}

// The authoring script dvdunauthor recovers from a DVD-Video folder.
inline std::string Decompile(const std::string& folder, const std::string& workFolder) {
    fs::create_directories(workFolder);
    morvane::process::SpawnOptions o;
    o.argv = {"dvdunauthor", folder};
    o.workingDirectory = workFolder;
    auto r = morvane::process::RunAndCapture(o);
    // dvdunauthor writes dvdauthor.xml into its working folder; a failed run yields an empty
    // string.
    return r ? ReadFile(workFolder + "/dvdauthor.xml") : std::string();
}

// The text of every <fpc> or <post> element, without the blanks around it.
inline std::vector<std::string> Commands(const std::string& xml, const std::string& element) {
    std::vector<std::string> out;
    const std::string open = "<" + element + ">", close = "</" + element + ">";
    // For example, "<post> jump title 1; </post>" gives "jump title 1;", and an element holding
    // only blanks gives "".
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        size_t end = xml.find(close, at);
        // An element that is never closed ends the search; the elements before it are still
        // returned.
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

// True when the top level of `temp` holds a file beginning with movie_ or menu_, or the build's
// XML script; subfolders are not searched.
inline bool HasIntermediateFiles(const std::string& temp) {
    for (const auto& entry : fs::directory_iterator(temp)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("movie_", 0) == 0 || name.rfind("menu_", 0) == 0 ||
            name == "zem_dvd_creater.xml")
            return true;
    }
    return false;
}

class VobrixSaveTest : public VobrixTest {
protected:
    // The base setup runs first; the temp folder must exist before the project is told to use it,
    // and a failing ASSERT here stops the test.
    void SetUp() override {
        VobrixTest::SetUp();
        fs::create_directories(temp);
        project = NewProject();
        ASSERT_EQ(project->SetTempDirectory(Bstr(temp).get()), S_OK);
    }
    void TearDown() override {
        // The project is released before the environment is restored and the base fixture is torn
        // down.
        project.reset();
        // PATH is restored only when UseStandIn saved it; the actions variable is always cleared
        // so a later test's tools take their own arguments.
        if (!savedPath_.empty())
            ::setenv("PATH", savedPath_.c_str(), 1);
        ::unsetenv("SCRIPTED_TOOL_ACTIONS");
        VobrixTest::TearDown();
    }
    void AddClip(const std::string& name, double seconds) {
        std::string path = root / name;
        ASSERT_TRUE(MakeClip(path, seconds, false, false));
        ASSERT_EQ(project->MovieAdd(Bstr(path).get()), S_OK);
    }
    // `count` titles, copies of one clip of `seconds` made once.
    void AddCopies(int count, double seconds) {
        // Only copy_0 is encoded with ffmpeg; the others are file copies, so count 3 adds copy_0,
        // copy_1 and copy_2 as three titles.
        const std::string first = root / "copy_0.mp4";
        ASSERT_TRUE(MakeClip(first, seconds, false, false));
        for (int i = 0; i < count; ++i) {
            const std::string path = root / ("copy_" + std::to_string(i) + ".mp4");
            if (i > 0)
                fs::copy_file(first, path);
            ASSERT_EQ(project->MovieAdd(Bstr(path).get()), S_OK);
        }
    }
    // Puts the scripted tool on PATH under `name` (dvdauthor or spumux),
    // doing `actions` ('|' between the words); undone when the test ends.
    void UseStandIn(const std::string& name, const std::string& actions) {
        const std::string tools = root / "tools";
        fs::create_directories(tools);
        // The link takes the tool's name, and putting its folder first on PATH makes it found
        // before the real program.
        fs::create_symlink(SCRIPTED_TOOL, tools + "/" + name);
        // PATH is saved only on the first call, so later calls prepend to the saved value rather
        // than stacking; an unset PATH falls back to /usr/bin:/bin.
        if (savedPath_.empty())
            savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        ::setenv("PATH", (tools + ":" + savedPath_).c_str(), 1);
        ::setenv("SCRIPTED_TOOL_ACTIONS", actions.c_str(), 1);
    }
    // EXPECT rather than ASSERT because ASSERT only works in functions returning void; on failure
    // the pointer stays empty.
    ComPtr<IMovieParams> Title(int32_t index) {
        ComPtr<IMovieParams> t;
        EXPECT_EQ(project->MovieGetAt(index, t.Put()), S_OK);
        return t;
    }
    // The wizard comes back as IUnknown and is queried for IWizardDVDBase before Apply runs.
    void ApplyWizard(int32_t type) {
        ComPtr<IUnknown> wizard;
        ASSERT_EQ(project->GetWizard(type, wizard.Put()), S_OK);
        ComPtr<IWizardDVDBase> base;
        ASSERT_EQ(wizard.As(base), S_OK);
        ASSERT_EQ(base->Apply(), S_OK);
    }
    // Saves, keeping the error description the build left.
    HRESULT Save(const std::string& folder) {
        (void)morvane::com::TakeErrorDescription();
        const HRESULT hr = project->Save(Bstr(folder).get());
        lastError = morvane::com::TakeErrorDescription();
        return hr;
    }

    // The temp folder name holds a blank, an ampersand, single quotes and non-ASCII bytes, so
    // builds must pass it to tools intact.
    std::string temp = root / "Temp & 'work' \xC3\xA9";
    ComPtr<IDVDCreater> project;
    std::string lastError;

private:
    std::string savedPath_;
};

} // namespace morvane::authoring::test
