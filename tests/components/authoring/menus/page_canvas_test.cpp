/*
 * Tests PageCanvas by drawing labels, saving the layer pictures and reading them back as pixels,
 * so every check is about what actually lands in the PNG files. Each test builds a PageCanvas on a
 * DrawingService and a fresh TempFolder, draws with DrawLabel or DrawDisabledLabel, then calls
 * SaveLayers and inspects the BackGround, Image, Select and Action pictures it names. Design
 * coordinates are turned into output rows with OutRow so the same checks hold at 480 and 576
 * lines. Colours are compared exactly, so kBackground and kHighlight must stay equal to what the
 * default PageStyle paints.
 */
#include "components/authoring/menus/page_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/process/process.h"
#include "tests/components/authoring/menus/png_reader.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus {

using morvane::test::TempFolder;
namespace {

using test::Picture;
using test::ReadPng;

// The fill of the BackGround picture under the default PageStyle; the tests treat any other pixel
// there as ink.
constexpr uint32_t kBackground = 0xFF3A6EA5;
// The colour that highlighted captions take on the Select and Action pictures under the default
// style.
constexpr uint32_t kHighlight = 0xFFF0FF00;

// Output row of a design row.
int OutRow(double designY, int height) {
    // Truncates toward zero, so a design row that falls between two output rows maps to the upper
    // one; tests that need slack add a row or two around it.
    return static_cast<int>(designY * height / kDesignHeight);
}

// Parameterised by output height, so each test runs once per standard.
class PageCanvasHeights : public ::testing::TestWithParam<int> {};

TEST_P(PageCanvasHeights, WritesFourPicturesOfTheOutputSize) {
    const DrawingService drawing;
    const int height = GetParam();
    TempFolder folder;
    LayerPaths paths;
    {
        // The canvas lives in its own block so it is destroyed before the files are checked;
        // whatever it does on destruction has already happened.
        PageCanvas canvas(drawing, folder.Path(), 3, height, PageStyle{});
        canvas.DrawLabel("Holiday", DesignRect{40, 30, 640, 35}, LabelFont::Caption);
        paths = canvas.SaveLayers();
    }
    // The page index (3) ends every file name, so pages of one menu do not overwrite each other's
    // layers.
    EXPECT_EQ(paths.background, folder.Path() + "/zem_dvd_menu_page_BackGround_3.png");
    EXPECT_EQ(paths.image, folder.Path() + "/zem_dvd_menu_page_Image_3.png");
    EXPECT_EQ(paths.select, folder.Path() + "/zem_dvd_menu_page_Select_3.png");
    EXPECT_EQ(paths.action, folder.Path() + "/zem_dvd_menu_page_Action_3.png");
    for (const std::string* path :
         {&paths.background, &paths.image, &paths.select, &paths.action}) {
        const Picture picture = ReadPng(*path);
        // The width stays 720 for both heights; only the number of rows follows the standard.
        EXPECT_EQ(picture.width, 720) << *path;
        EXPECT_EQ(picture.height, height) << *path;
    }
    // Nothing else is left in the folder (no temporary files).
    EXPECT_EQ(folder.Entries().size(), 4u);
}

// Highlight layers must hold only the key colour and the highlight colour, which lets them be used
// as subpicture masks.
TEST_P(PageCanvasHeights, HighlightPicturesHoldExactlyTwoColours) {
    const DrawingService drawing;
    const int height = GetParam();
    TempFolder folder;
    LayerPaths paths;
    {
        PageCanvas canvas(drawing, folder.Path(), 0, height, PageStyle{});
        canvas.DrawLabel("Summer in the mountains", DesignRect{40, 30, 640, 35},
                         LabelFont::Caption);
        canvas.DrawLabel("next >", DesignRect{155, 480, 100, 30}, LabelFont::Navigation);
        // A disabled label is expected on the BackGround only, not on either highlight layer.
        canvas.DrawDisabledLabel("< back", DesignRect{40, 480, 100, 30});
        paths = canvas.SaveLayers();
    }
    // Captions in the key colour leave the Image picture uniform.
    EXPECT_EQ(ReadPng(paths.image).Colours(), (std::set<uint32_t>{kKeyColor}));
    for (const std::string* path : {&paths.select, &paths.action}) {
        const Picture picture = ReadPng(*path);
        EXPECT_EQ(picture.Colours(), (std::set<uint32_t>{kKeyColor, kHighlight})) << *path;
        // The greyed caption is on the BackGround only.
        EXPECT_FALSE(picture.AnyOtherThan(kKeyColor, 40, OutRow(480, height), 140, height));
    }
    const Picture background = ReadPng(paths.background);
    // The counterpart check: the greyed caption must leave ink on the BackGround inside its own
    // rectangle.
    EXPECT_TRUE(
        background.AnyOtherThan(kBackground, 40, OutRow(480, height), 140, OutRow(510, height)));
}

// Runs every PageCanvasHeights test at 480 and at 576 lines.
INSTANTIATE_TEST_SUITE_P(NtscAndPal, PageCanvasHeights, ::testing::Values(480, 576));

TEST(PageCanvas, WithoutTextHighlightOnlyTheBackGroundIsWritten) {
    const DrawingService drawing;
    TempFolder folder;
    PageStyle style;
    // With textHighlight off, SaveLayers leaves the three highlight paths empty and writes no file
    // for them.
    style.textHighlight = false;
    LayerPaths paths;
    {
        PageCanvas canvas(drawing, folder.Path(), 1, 480, style);
        canvas.DrawLabel("Holiday", DesignRect{40, 30, 640, 35}, LabelFont::Caption);
        paths = canvas.SaveLayers();
    }
    EXPECT_TRUE(paths.image.empty() && paths.select.empty() && paths.action.empty());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"zem_dvd_menu_page_BackGround_1.png"}));
}

// Even with nothing drawn, the BackGround carries the watermark, and it stays inside
// kWatermarkRect.
TEST(PageCanvas, EmptyPageShowsOnlyTheBackgroundColourAndTheWatermark) {
    const DrawingService drawing;
    TempFolder folder;
    LayerPaths paths;
    {
        PageCanvas canvas(drawing, folder.Path(), 0, 480, PageStyle{});
        paths = canvas.SaveLayers();
    }
    const Picture picture = ReadPng(paths.background);
    // The watermark's box, widened by the smoothing of the vertical scaling.
    const int left = static_cast<int>(kWatermarkRect.x);
    const int right = static_cast<int>(kWatermarkRect.x + kWatermarkRect.width);
    // Rows are scaled through OutRow and widened by two on each side; columns are taken unscaled.
    const int top = OutRow(kWatermarkRect.y, 480) - 2;
    const int bottom = OutRow(kWatermarkRect.y + kWatermarkRect.height, 480) + 2;
    // The four checks cover the area above the box, left of it, right of it and below it; the last
    // check requires some ink inside it.
    EXPECT_FALSE(picture.AnyOtherThan(kBackground, 0, 0, 720, top));
    EXPECT_FALSE(picture.AnyOtherThan(kBackground, 0, top, left, 480));
    EXPECT_FALSE(picture.AnyOtherThan(kBackground, right, top, 720, 480));
    EXPECT_FALSE(picture.AnyOtherThan(kBackground, 0, bottom, 720, 480));
    EXPECT_TRUE(picture.AnyOtherThan(kBackground, left, top, right, bottom));
}

// The watermark is shown whole on one line inside its box, however long:
// the address of the maker and a longer text alike (which get a smaller size).
TEST(PageCanvas, WatermarkIsShownWholeInsideItsBox) {
    const DrawingService drawing;
    for (const std::string& text : {std::string(kDefaultWatermarkText),
                                    std::string("https://www.morvane.example.org/download/")}) {
        // Two texts are tried; both are wider than the box at the navigation size, so the
        // shrinking path is taken each time.
        SCOPED_TRACE(text);
        TempFolder folder;
        PageStyle style;
        style.watermark = text;
        PageCanvas canvas(drawing, folder.Path(), 0, 540, style);
        // At the navigation font's size the text would not fit its box.
        ASSERT_GT(canvas.MeasureLabel(text), kWatermarkRect.width);
        const double width = canvas.WatermarkWidth();
        // The shrunk width must lie between half the box and the whole box.
        EXPECT_GT(width, kWatermarkRect.width / 2);
        EXPECT_LE(width, kWatermarkRect.width);
        const Picture picture = ReadPng(canvas.SaveLayers().background);
        // The ink reaches the end of the text as laid out: nothing was cut.
        int inkRight = -1;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (picture.At(x, y) != kBackground) {
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        // The rightmost ink must come within 6 columns of where the laid-out text ends, or a
        // cut-off would go unnoticed.
        EXPECT_GE(inkRight, static_cast<int>(kWatermarkRect.x + width) - 6);
        EXPECT_LT(inkRight, static_cast<int>(kWatermarkRect.x + kWatermarkRect.width));
        const int top = static_cast<int>(kWatermarkRect.y);
        EXPECT_FALSE(picture.AnyOtherThan(kBackground, 0, 0, 720, top));
        // Nothing may be drawn below 30 rows under the box's top row, so the text stays on one
        // line.
        EXPECT_FALSE(picture.AnyOtherThan(kBackground, 0, top + 30, 720, 540));
    }
}

// A caption wider than its rectangle wraps onto further lines and is cut off
// at the bottom of the rectangle, never drawn outside it.
TEST(PageCanvas, LongCaptionWrapsAndIsClippedToItsRectangle) {
    const DrawingService drawing;
    const std::string caption = "Alpha Beta Gamma Delta Epsilon Zeta Theta Iota Kappa Lambda";
    const auto draw = [&](const TempFolder& folder, double rectHeight) {
        PageCanvas canvas(drawing, folder.Path(), 0, 576, PageStyle{});
        // The rectangle is 200 wide, from column 100 to 300; only its height changes between the
        // two draws.
        canvas.DrawLabel(caption, DesignRect{100, 100, 200, rectHeight}, LabelFont::Caption);
        return ReadPng(canvas.SaveLayers().select);
    };
    TempFolder shortFolder, tallFolder;
    // A rectangle 45 high holds about one full line, while 200 leaves room for the following ones.
    const Picture clipped = draw(shortFolder, 45);
    const Picture tall = draw(tallFolder, 200);

    // Nothing left of, right of, above or below the rectangle.
    EXPECT_FALSE(clipped.AnyOtherThan(kKeyColor, 0, 0, 720, OutRow(100, 576)));
    EXPECT_FALSE(clipped.AnyOtherThan(kKeyColor, 0, 0, 100, 576));
    EXPECT_FALSE(clipped.AnyOtherThan(kKeyColor, 300, 0, 720, 576));
    // One row of slack below the rectangle's bottom edge allows for OutRow's truncation.
    EXPECT_FALSE(clipped.AnyOtherThan(kKeyColor, 0, OutRow(145, 576) + 1, 720, 576));
    // The second line starts inside the rectangle: the caption wrapped.
    EXPECT_TRUE(clipped.AnyOtherThan(kKeyColor, 100, OutRow(131, 576), 300, OutRow(145, 576)));
    // In a taller rectangle the further lines appear.
    EXPECT_TRUE(tall.AnyOtherThan(kKeyColor, 100, OutRow(150, 576), 300, OutRow(300, 576)));
}

// Asks fontconfig's fc-match which family "sans-serif" resolves to; gives an empty string if the
// command cannot be run.
std::string SansSerifFamily() {
    morvane::process::SpawnOptions options;
    options.argv = {"fc-match", "-f", "%{family[0]}", "sans-serif"};
    const auto result = morvane::process::RunAndCapture(options, false);
    return result ? result->output : std::string();
}

TEST(PageCanvas, UnknownFontFallsBackToSansSerif) {
    const DrawingService drawing;
    const std::string sans = SansSerifFamily();
    // Without fc-match the comparison would be meaningless, so the test stops here.
    ASSERT_FALSE(sans.empty());
    const auto draw = [&](const TempFolder& folder, const std::string& font) {
        PageStyle style;
        style.fontName = font;
        PageCanvas canvas(drawing, folder.Path(), 0, 480, style);
        canvas.DrawLabel("Fallback Text 123", DesignRect{40, 30, 640, 35}, LabelFont::Caption);
        return ReadPng(canvas.SaveLayers().select);
    };
    TempFolder unknownFolder, sansFolder;
    const Picture unknown = draw(unknownFolder, "No Such Font Family 4711");
    const Picture expected = draw(sansFolder, sans);
    EXPECT_TRUE(unknown.AnyOtherThan(kKeyColor, 0, 0, 720, 480));
    // Pixel for pixel equal output shows that the unknown family was replaced by the sans-serif
    // family fontconfig picks, not by some other font.
    EXPECT_EQ(unknown.pixels, expected.pixels);
}

TEST(PageCanvas, MeasureLabelGivesTheNavigationTextWidth) {
    const DrawingService drawing;
    TempFolder folder;
    PageCanvas canvas(drawing, folder.Path(), 0, 480, PageStyle{});
    const double back = canvas.MeasureLabel("< back");
    const double longer = canvas.MeasureLabel("< back to the previous page");
    EXPECT_GT(back, 40.0);
    EXPECT_LT(back, 100.0);
    EXPECT_GT(longer, 2 * back);
    // An empty label measures exactly zero.
    EXPECT_EQ(canvas.MeasureLabel(""), 0.0);
    // The measurement does not depend on the caption font.
    PageStyle big;
    big.fontSize = 60;
    PageCanvas other(drawing, folder.Path(), 1, 480, big);
    // A canvas with a much larger caption size measures the same, so MeasureLabel does not depend
    // on fontSize.
    EXPECT_DOUBLE_EQ(other.MeasureLabel("< back"), back);
}

} // namespace
} // namespace morvane::authoring::menus
