// What a build deletes: exactly what it wrote into the VIDEO_TS folder it
// prepared, after a failure or a stop, and never anything through a link or
// anything it refused to touch.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/components/authoring/save_fixture.h"

namespace morvane::authoring {
namespace {

using morvane::com::Bstr;
using test::VobrixSaveTest;

namespace fs = std::filesystem;

void Touch(const std::string& path, const std::string& text = "precious") {
    std::ofstream(path) << text;
}

TEST_F(VobrixSaveTest, AVideoTsThatIsALinkIsRefusedAndNothingIsTouched) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    const std::string out = root / "out";
    const std::string elsewhere = root / "elsewhere";
    fs::create_directories(out + "/AUDIO_TS");
    fs::create_directories(elsewhere);
    Touch(elsewhere + "/precious");
    Touch(out + "/AUDIO_TS/stray");
    fs::create_directory_symlink(elsewhere, out + "/VIDEO_TS");

    EXPECT_EQ(Save(out), S_FALSE);
    EXPECT_EQ(lastError, out + "/VIDEO_TS is not a folder of its own (a link or a file); it was "
                               "left as it is");
    EXPECT_TRUE(fs::exists(elsewhere + "/precious"));
    EXPECT_TRUE(fs::exists(out + "/AUDIO_TS/stray")); // refused before anything was touched
    EXPECT_TRUE(fs::is_symlink(out + "/VIDEO_TS"));
    EXPECT_TRUE(sink->events.empty());
}

// dvdauthor fails after it has written part of the disc: that part goes, a
// dot-folder the build left in place stays.
TEST_F(VobrixSaveTest, AFailedBuildRemovesWhatItWroteIntoVideoTs) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    ASSERT_EQ(Title(0)->JumpToTitle(8), S_OK); // dvdauthor fails at the very end
    const std::string out = root / "out";
    fs::create_directories(out + "/VIDEO_TS/.keep");
    Touch(out + "/VIDEO_TS/.keep/inside");
    Touch(out + "/notes.txt");

    EXPECT_EQ(Save(out), S_FALSE);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out + "/VIDEO_TS"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{".keep"});
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/.keep/inside"));
    EXPECT_TRUE(fs::exists(out + "/notes.txt"));
    EXPECT_TRUE(fs::is_directory(out + "/AUDIO_TS"));
}

// While dvdauthor runs, VIDEO_TS is moved away and a link to another folder
// put in its place. The stopped build cleans the folder it prepared (now
// under its new name) and leaves the link's target alone.
TEST_F(VobrixSaveTest, TheCleanUpWorksOnTheFolderItPreparedNeverThroughALink) {
    AddClip("a.mp4", 1.0);
    ApplyWizard(0);
    UseStandIn("dvdauthor", "-s|60000");
    const std::string out = root / "out";
    const std::string precious = root / "precious";
    fs::create_directories(precious);
    Touch(precious + "/VTS_01_1.VOB", "not ours");
    Touch(precious + "/VIDEO_TS.IFO", "not ours");
    bool swapped = false;
    sink->answer = [&](int16_t state) -> int16_t {
        if (swapped || !fs::exists(temp + "/zem_dvd_creater.xml"))
            return state;
        Touch(out + "/VIDEO_TS/VTS_01_1.VOB", "written by the build");
        fs::rename(out + "/VIDEO_TS", out + "/VIDEO_TS.moved");
        fs::create_directory_symlink(precious, out + "/VIDEO_TS");
        swapped = true;
        return -1;
    };
    EXPECT_EQ(Save(out), S_OK);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(test::ReadFile(precious + "/VTS_01_1.VOB"), "not ours");
    EXPECT_EQ(test::ReadFile(precious + "/VIDEO_TS.IFO"), "not ours");
    EXPECT_TRUE(fs::is_empty(out + "/VIDEO_TS.moved"));
    EXPECT_TRUE(fs::is_symlink(out + "/VIDEO_TS"));
}

} // namespace
} // namespace morvane::authoring
