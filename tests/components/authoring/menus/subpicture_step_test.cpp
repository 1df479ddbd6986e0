#include "components/authoring/menus/subpicture_step.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "components/authoring/menus/page_canvas.h"
#include "platform/process/process.h"
#include "tests/components/authoring/menus/media_probe.h"
#include "tests/components/authoring/menus/mpeg_headers.h"
#include "tests/components/authoring/progress_record.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus {

using morvane::test::ReadFile;
using morvane::test::TempFolder;
namespace {

// A page drawn by the renderer with two buttons, as the text menu makes it.
PageData DrawnPage(const std::string& folder, int index, int height) {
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
    const std::string output = MenuVideoPath(folder.Path(), 0);
    EXPECT_EQ(output, folder.Path() + "/menu_0.mpg");

    MenuRun run{MenuVideoFormat{isPal, true}};
    ASSERT_EQ(MultiplexPage(page, output, run), MenuResult::Done) << run.error;

    EXPECT_FALSE(std::filesystem::exists(output + ".mpg"));
    EXPECT_FALSE(std::filesystem::exists(output + ".xml"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("spumux.bat")));
    const test::MediaInfo info = test::ProbeMedia(output);
    ASSERT_TRUE(info.opened);
    EXPECT_TRUE(HasStream(info, AVMEDIA_TYPE_VIDEO));
    EXPECT_TRUE(HasStream(info, AVMEDIA_TYPE_SUBTITLE));
}

INSTANTIATE_TEST_SUITE_P(NtscAndPal, MultiplexPageStandards, ::testing::Bool());

class MenuShapes : public ::testing::TestWithParam<MenuVideoFormat> {};

// dvdauthor takes a finished menu video as it is: no warning, and the menu's
// attributes in the information file are those of its stream (the title here
// is the same picture without buttons, so menu and titles share their shape
// as on our discs).
TEST_P(MenuShapes, DvdauthorTakesTheMenuAsItIsAndStatesItsShape) {
    const MenuVideoFormat format = GetParam();
    TempFolder folder;
    const PageData page = DrawnPage(folder.Path(), 0, format.isPal ? 576 : 480);
    const std::string menu = MenuVideoPath(folder.Path(), 0);
    MenuRun run{format};
    ASSERT_EQ(MultiplexPage(page, menu, run), MenuResult::Done) << run.error;
    const std::string title = folder.File("title.mpg");
    ASSERT_EQ(EncodeMenuVideo(page.background, title, format), 0);

    const std::string script =
        folder.Write("dvd.xml", "<dvdauthor dest=\"" + folder.File("dvd") +
                                    "\"><vmgm/><titleset><menus><pgc><button>jump title 1;</button>"
                                    "<button>jump title 1;</button>"
                                    "<vob file=\"" +
                                    menu + "\"/></pgc></menus><titles><pgc><vob file=\"" + title +
                                    "\"/></pgc></titles></titleset></dvdauthor>");
    morvane::process::SpawnOptions options;
    options.argv = {"dvdauthor", "-x", script};
    options.extraEnv = {format.isPal ? "VIDEO_FORMAT=PAL" : "VIDEO_FORMAT=NTSC"};
    const auto result = morvane::process::RunAndCapture(options);
    ASSERT_TRUE(result && result->status.Success()) << (result ? result->output : "");
    EXPECT_EQ(result->output.find("WARN"), std::string::npos) << result->output;

    const auto attributes =
        test::ReadTitlesetVideoAttributes(folder.File("dvd/VIDEO_TS/VTS_01_0.IFO"));
    ASSERT_TRUE(attributes);
    const int aspect = format.wide ? 3 : 0;
    EXPECT_EQ(attributes->first.aspect, aspect);  // the menus
    EXPECT_EQ(attributes->second.aspect, aspect); // the titles
    EXPECT_EQ(attributes->first.standard, format.isPal ? 1 : 0);
    const auto headers = test::ReadSequenceHeaders(
        morvane::test::ReadFile(folder.File("dvd/VIDEO_TS/VTS_01_0.VOB")));
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.front().aspectCode, format.wide ? 3 : 2); // not rewritten by dvdauthor
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuShapes,
                         ::testing::Values(MenuVideoFormat{false, true},
                                           MenuVideoFormat{true, true},
                                           MenuVideoFormat{false, false},
                                           MenuVideoFormat{true, false}),
                         [](const auto& info) {
                             return std::string(info.param.isPal ? "Pal" : "Ntsc") +
                                    (info.param.wide ? "Wide" : "Narrow");
                         });

// Spaces, quotes, ampersands, angle brackets and non-ASCII letters in the
// folder stay plain parts of the paths: nothing is interpreted.
TEST(MultiplexPage, WorksInAFolderWithCharactersSpecialToShellsAndXml) {
    TempFolder folder("Temp \"Do\" & <Not> 'Delete' $(x) Ünïcödé");
    const PageData page = DrawnPage(folder.Path(), 0, 480);
    const std::string output = MenuVideoPath(folder.Path(), 0);
    MenuRun run;
    ASSERT_EQ(MultiplexPage(page, output, run), MenuResult::Done) << run.error;
    EXPECT_TRUE(HasStream(test::ProbeMedia(output), AVMEDIA_TYPE_SUBTITLE));
}

// File names are bytes: a folder whose name is not UTF-8 (nor free of control
// characters) cannot be written into spumux's script, so spumux reaches the
// pictures under names of its own; the result is the same.
TEST(MultiplexPage, WorksInAFolderWhoseNameIsNotUtf8) {
    for (const char* name : {"caf\xE9 \xFF\xFEmenus", "line\x01break"}) {
        TempFolder folder(name);
        const PageData page = DrawnPage(folder.Path(), 0, 480);
        const std::string output = MenuVideoPath(folder.Path(), 0);
        MenuRun run;
        ASSERT_EQ(MultiplexPage(page, output, run), MenuResult::Done) << run.error;
        EXPECT_TRUE(HasStream(test::ProbeMedia(output), AVMEDIA_TYPE_SUBTITLE));
        // Only the menu video and the page's pictures are left.
        for (const std::string& entry : folder.Entries()) {
            EXPECT_TRUE(entry == "menu_0.mpg" || entry.find(".png") != std::string::npos) << entry;
        }
    }
}

TEST(BuildMenuVideos, StopsAtTheFirstPageWhosePictureCannotBeEncoded) {
    TempFolder folder;
    PageData good = DrawnPage(folder.Path(), 0, 480);
    PageData bad = good;
    bad.background = folder.File("missing.png");
    MenuRun run;
    EXPECT_EQ(BuildMenuVideos({good, bad, good}, folder.Path(), run), MenuResult::Failed);
    EXPECT_EQ(run.error, "the menu page 2 could not be made: the menu picture cannot be read");
    EXPECT_TRUE(std::filesystem::exists(folder.File("menu_0.mpg")));
    for (const char* name : {"menu_1.mpg", "menu_1.mpg.mpg", "menu_1.mpg.xml", "menu_2.mpg"}) {
        EXPECT_FALSE(std::filesystem::exists(folder.File(name))) << name;
    }
}

TEST(BuildMenuVideos, WithoutPagesWritesNothing) {
    TempFolder folder;
    MenuRun run{MenuVideoFormat{true, true}};
    EXPECT_EQ(BuildMenuVideos({}, folder.Path(), run), MenuResult::Done);
    EXPECT_TRUE(folder.Entries().empty());
}

// Replaces PATH for one test.
class ScopedPath {
public:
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

// spumux's warnings reach the diagnostic log under its command line; a page
// whose buttons start and end on even lines makes it say nothing worth
// keeping.
TEST(MultiplexPage, SpumuxWarningsAreKeptInTheLog) {
    TempFolder folder;
    DiagnosticLog log;
    log.Open(folder.File("log.txt"), "Vobrix", "1");
    ASSERT_TRUE(log.IsOpen());
    const std::string header = ReadFile(folder.File("log.txt"));
    MenuRun run{MenuVideoFormat{false, true}};
    run.log = &log;

    // Even edges: 26..58 and 426..452.
    PageData even = DrawnPage(folder.Path(), 0, 480);
    even.buttons[0].height = 32;
    ASSERT_EQ(MultiplexPage(even, MenuVideoPath(folder.Path(), 0), run), MenuResult::Done)
        << run.error;
    EXPECT_EQ(ReadFile(folder.File("log.txt")), header);

    // Odd edges: the title button ends on line 57.
    const PageData odd = DrawnPage(folder.Path(), 1, 480);
    ASSERT_EQ(odd.buttons[0].startY + odd.buttons[0].height, 57);
    const std::string output = MenuVideoPath(folder.Path(), 1);
    ASSERT_EQ(MultiplexPage(odd, output, run), MenuResult::Done) << run.error;
    const std::string logged = ReadFile(folder.File("log.txt")).substr(header.size());
    EXPECT_EQ(logged.rfind("\"", 0), 0u) << logged;
    EXPECT_NE(
        logged.find("\" \"" + output + ".xml\" <\"" + output + ".mpg\" >\"" + output + "\"\n"),
        std::string::npos)
        << logged;
    EXPECT_NE(logged.find("WARN: Button y coordinates are odd"), std::string::npos) << logged;
    // Only warnings follow the command line.
    size_t lines = 0;
    for (size_t at = logged.find('\n'); at + 1 < logged.size(); at = logged.find('\n', at + 1)) {
        EXPECT_EQ(logged.compare(at + 1, 5, "WARN:"), 0) << logged;
        ++lines;
    }
    EXPECT_GE(lines, 1u);
}

// A page whose spumux is missing or fails is a failed page, with spumux's
// reason; nothing half-made is left behind.
TEST(MultiplexPage, ASpumuxThatIsMissingOrFailsFailsThePageWithItsReason) {
    struct Case {
        const char* actions; // of the stand-in; null: no spumux at all
        const char* error;
    };
    const Case cases[] = {
        {nullptr, "spumux was not found"},
        {"-e|INFO: 2 buttons\n|-e|ERR:  Cannot open image file x.png\n|-x|1",
         "spumux could not add the buttons to the menu: ERR:  Cannot open image file x.png"},
        {"-x|3", "spumux could not add the buttons to the menu: it ended with exit code 3"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        TempFolder tools;
        const PageData page = DrawnPage(folder.Path(), 0, 480);
        const std::string output = MenuVideoPath(folder.Path(), 0);
        if (c.actions) {
            std::filesystem::create_symlink(SCRIPTED_TOOL, tools.File("spumux"));
            ::setenv("SCRIPTED_TOOL_ACTIONS", c.actions, 1);
        }
        MenuRun run;
        run.toolFolder = tools.Path();
        {
            ScopedPath path(tools.Path());
            EXPECT_EQ(MultiplexPage(page, output, run), MenuResult::Failed);
        }
        ::unsetenv("SCRIPTED_TOOL_ACTIONS");
        EXPECT_EQ(run.error, c.error);
        for (const char* leftover : {"", ".mpg", ".xml", ".log"}) {
            EXPECT_FALSE(std::filesystem::exists(output + leftover)) << leftover;
        }
    }
}

// While the picture is encoded and while spumux runs the receiver keeps
// hearing the current value, and its stop ends the page at once.
TEST(MultiplexPage, TheReceiverHearsWhileSpumuxRunsAndItsStopEndsThePage) {
    TempFolder folder;
    TempFolder tools;
    const PageData page = DrawnPage(folder.Path(), 0, 480);
    const std::string output = MenuVideoPath(folder.Path(), 0);
    std::filesystem::create_symlink(SCRIPTED_TOOL, tools.File("spumux"));
    ::setenv("SCRIPTED_TOOL_ACTIONS", "-s|60000", 1);
    authoring::test::ProgressRecord heard;
    int whileSpumuxRuns = 0;
    ProgressBeat beat(
        [&](int16_t state) -> int16_t {
            heard.Add(state);
            // Once spumux runs its script exists; stop a few beats later.
            if (std::filesystem::exists(output + ".xml") && ++whileSpumuxRuns == 4) {
                return -1;
            }
            return state;
        },
        69);
    MenuRun run;
    run.toolFolder = tools.Path();
    run.beat = &beat;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(MultiplexPage(page, output, run), MenuResult::Cancelled);
    const auto took = std::chrono::steady_clock::now() - started;
    ::unsetenv("SCRIPTED_TOOL_ACTIONS");
    EXPECT_TRUE(heard.Changes(69).empty()); // the value stays; only its repeats come
    EXPECT_GE(heard.Size(), 4u);
    // Beats every 50 ms; the stand-in would take a minute to end by itself.
    authoring::test::ReportMilliseconds("spumux_longest_gap", heard.LongestGap());
    authoring::test::ReportMilliseconds("spumux_stop", took);
    for (const char* leftover : {"", ".mpg", ".xml", ".log"}) {
        EXPECT_FALSE(std::filesystem::exists(output + leftover)) << leftover;
    }
}

} // namespace
} // namespace morvane::authoring::menus
