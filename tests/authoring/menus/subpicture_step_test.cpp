/*
 * Checks the subpicture step. MultiplexPage adds a page's button overlay to its menu video and
 * leaves no intermediate files. BuildMenuVideos runs the pages in order and stops at the first
 * failure. Special characters in folder names must not be interpreted. Each page is drawn for real
 * by PageCanvas in DrawnPage, and results are judged by the streams ProbeMedia finds; ScopedPath
 * lets one test run with a PATH that holds no tools.
 */
#include "authoring/menus/subpicture_step.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "authoring/menus/page_canvas.h"
#include "tests/authoring/menus/media_probe.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus {

using morvane::test::TempFolder;
namespace {

// A page drawn by the renderer with two buttons, as the text menu makes it.
PageData DrawnPage(const std::string& folder, int index, int height) {
    // Draws two labels in design coordinates and saves the layers. The buttons get the same
    // places, with only their vertical values scaled by height / 540 and truncated to int32_t. For
    // 480 lines, 30 × 0.889 gives 26 and 480 × 0.889 gives 426, while x and width stay as
    // designed.
    const DrawingService drawing;
    PageCanvas canvas(drawing, folder, index, height, PageStyle{});
    canvas.DrawLabel("First title", DesignRect{40, 30, 640, 35}, LabelFont::Caption);
    canvas.DrawLabel("next >", DesignRect{155, 480, 100, 30}, LabelFont::Navigation);
    const LayerPaths paths = canvas.SaveLayers();
    PageData page;
    page.background = paths.background;
    page.image = paths.image;
    page.select = paths.select;
    page.action = paths.action;
    const double scale = height / 540.0;
    ButtonData title;
    title.startX = 40, title.startY = int32_t(30 * scale), title.width = 640;
    title.height = int32_t(35 * scale);
    ButtonData next;
    next.startX = 155, next.startY = int32_t(480 * scale), next.width = 100;
    next.height = int32_t(30 * scale);
    page.buttons = {title, next};
    return page;
}

// True when any stream of the file has this type.
bool HasStream(const test::MediaInfo& info, AVMediaType type) {
    for (const test::StreamInfo& stream : info.streams) {
        if (stream.type == type) {
            return true;
        }
    }
    return false;
}

class MultiplexPageStandards : public ::testing::TestWithParam<bool> {};

TEST_P(MultiplexPageStandards, LeavesOnlyTheMenuVideoWithItsButtonOverlay) {
    const bool isPal = GetParam();
    TempFolder folder;
    const PageData page = DrawnPage(folder.Path(), 0, isPal ? 576 : 480);
    // MenuVideoPath must name menu_<index>.mpg in the folder.
    const std::string output = MenuVideoPath(folder.Path(), 0);
    EXPECT_EQ(output, folder.Path() + "/menu_0.mpg");

    ASSERT_EQ(MultiplexPage(page, output, isPal, ""), 0);

    // Nothing named after the output plus .mpg or .xml may remain, and no spumux.bat; the result
    // must hold the video and the button overlay as a subtitle stream.
    EXPECT_FALSE(std::filesystem::exists(output + ".mpg"));
    EXPECT_FALSE(std::filesystem::exists(output + ".xml"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("spumux.bat")));
    const test::MediaInfo info = test::ProbeMedia(output);
    ASSERT_TRUE(info.opened);
    EXPECT_TRUE(HasStream(info, AVMEDIA_TYPE_VIDEO));
    EXPECT_TRUE(HasStream(info, AVMEDIA_TYPE_SUBTITLE));
}

// Runs the test once with false (NTSC, 480 lines) and once with true (PAL, 576 lines).
INSTANTIATE_TEST_SUITE_P(NtscAndPal, MultiplexPageStandards, ::testing::Bool());

// Spaces, quotes, ampersands, angle brackets and non-ASCII letters in the
// folder stay plain parts of the paths: nothing is interpreted.
TEST(MultiplexPage, WorksInAFolderWithCharactersSpecialToShellsAndXml) {
    TempFolder folder("Temp \"Do\" & <Not> 'Delete' $(x) Ünïcödé");
    const PageData page = DrawnPage(folder.Path(), 0, 480);
    const std::string output = MenuVideoPath(folder.Path(), 0);
    ASSERT_EQ(MultiplexPage(page, output, false, ""), 0);
    EXPECT_TRUE(HasStream(test::ProbeMedia(output), AVMEDIA_TYPE_SUBTITLE));
}

TEST(BuildMenuVideos, StopsAtTheFirstPageWhosePictureCannotBeEncoded) {
    TempFolder folder;
    PageData good = DrawnPage(folder.Path(), 0, 480);
    PageData bad = good;
    bad.background = folder.File("missing.png");
    EXPECT_EQ(BuildMenuVideos({good, bad, good}, folder.Path(), false, ""), 1);
    EXPECT_TRUE(std::filesystem::exists(folder.File("menu_0.mpg")));
    for (const char* name : {"menu_1.mpg", "menu_1.mpg.mpg", "menu_1.mpg.xml", "menu_2.mpg"}) {
        EXPECT_FALSE(std::filesystem::exists(folder.File(name))) << name;
    }
}

// An empty page list succeeds with 0 and leaves the folder without entries.
TEST(BuildMenuVideos, WithoutPagesWritesNothing) {
    TempFolder folder;
    EXPECT_EQ(BuildMenuVideos({}, folder.Path(), true, ""), 0);
    EXPECT_TRUE(folder.Entries().empty());
}

// Replaces PATH for one test.
class ScopedPath {
public:
    // Keeps the old PATH, if there was one, so the destructor can put it back, or unset PATH when
    // none was set.
    explicit ScopedPath(const std::string& value) {
        if (const char* old = std::getenv("PATH")) {
            old_ = old;
        }
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() {
        if (old_) {
            ::setenv("PATH", old_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }

private:
    std::optional<std::string> old_;
};

// Without spumux no menu video appears, so the authoring step that needs it
// reports the failure; nothing half-made is left behind.
TEST(MultiplexPage, WithoutSpumuxLeavesNoMenuVideo) {
    TempFolder folder;
    TempFolder emptyTools;
    const PageData page = DrawnPage(folder.Path(), 0, 480);
    const std::string output = MenuVideoPath(folder.Path(), 0);
    {
        // PATH and the last argument both name an empty folder, so no spumux can be found. The
        // inner block restores PATH as soon as MultiplexPage returns, which still reports 0 here;
        // only the absent files show the failure.
        ScopedPath path(emptyTools.Path());
        EXPECT_EQ(MultiplexPage(page, output, false, emptyTools.Path()), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(output + ".mpg"));
    EXPECT_FALSE(std::filesystem::exists(output + ".xml"));
}

} // namespace
} // namespace morvane::authoring::menus
