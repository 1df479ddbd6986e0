/*
 * Tests for the pure layout arithmetic of the text menu. These are the choice of a button grid
 * inside an area, the title-safe and watermark areas, the rounding of button edges onto even
 * output lines, and the widths of the previous and next page buttons. Parameterised cases pin
 * exact numbers for a few designs. Exhaustive loops over every grid of at most 30 buttons check
 * that the results stay inside the safe area on both 480- and 576-line output.
 */
#include "components/authoring/menus/text_menu_layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <tuple>

namespace morvane::authoring::menus {
namespace {

// One design case: the requested columns and rows, followed by the exact pitches, sizes and
// caption font size ChooseButtonGrid must return for them.
struct GridCase {
    int32_t columns, rows;
    int32_t rowPitch, buttonHeight, fontSize, columnPitch, buttonWidth;
};

// Lets gtest name a failing case by its grid shape instead of a byte dump.
std::ostream& operator<<(std::ostream& out, const GridCase& c) {
    return out << c.columns << " x " << c.rows;
}

class ButtonGridCases : public ::testing::TestWithParam<GridCase> {};

TEST_P(ButtonGridCases, FillsTheLayoutAreaLeavingOneRowForThePageButtons) {
    const GridCase& c = GetParam();
    // An empty optional means the grid was refused; the refusal cases are covered separately
    // below.
    const std::optional<GridChoice> choice = ChooseButtonGrid(LayoutArea{}, c.columns, c.rows);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->grid.columns, c.columns);
    EXPECT_EQ(choice->grid.rows, c.rows);
    EXPECT_EQ(choice->grid.rowPitch, c.rowPitch);
    EXPECT_EQ(choice->grid.buttonHeight, c.buttonHeight);
    EXPECT_EQ(choice->fontSize, c.fontSize);
    EXPECT_EQ(choice->grid.columnPitch, c.columnPitch);
    EXPECT_EQ(choice->grid.buttonWidth, c.buttonWidth);
}

// In these expectations the row pitch is 432 divided by rows plus one (the extra row is the page
// buttons), truncated: 3 x 10 gives 432 / 11 = 39. The button is 10 lines shorter than its pitch
// and the font 10 below the button. The column pitch is 606 divided by columns (30 columns: 20),
// the width 30 less, so 30 columns give width -10.
INSTANTIATE_TEST_SUITE_P(DesignCases, ButtonGridCases,
                         ::testing::Values(GridCase{1, 8, 48, 38, 28, 606, 576},
                                           GridCase{2, 5, 72, 62, 52, 303, 273},
                                           GridCase{3, 10, 39, 29, 19, 202, 172},
                                           GridCase{30, 1, 216, 206, 196, 20, -10}));

// Every grid the wizard accepts, and its default one, keeps the title buttons
// inside the title-safe area, and above the navigation row whenever their
// captions are drawn at all (a caption size above 0). Grids so dense that the
// buttons have no width draw nothing and are left out.
TEST(ButtonGrid, EveryAcceptedGridStaysInsideTheSafeArea) {
    // lastLeft and lastBottom locate the bottom-right button. The grid lays buttons from safe.left
    // and safe.top, so only that corner can overrun.
    const LayoutArea& safe = kTitleSafeArea;
    const auto check = [&](const ButtonGrid& g, int32_t fontSize) {
        SCOPED_TRACE(testing::Message() << g.columns << " x " << g.rows);
        const int32_t lastLeft = safe.left + (g.columns - 1) * g.columnPitch;
        const int32_t lastBottom = safe.top + (g.rows - 1) * g.rowPitch + g.buttonHeight;
        EXPECT_LE(lastLeft + g.buttonWidth, safe.right);
        EXPECT_LE(lastBottom, safe.bottom);
        if (fontSize > 0) {
            EXPECT_LE(lastBottom, safe.bottom - kNavigationHeight);
        }
    };
    // The default grid is checked with font 24, the wizard's default caption size.
    check(ButtonGrid{}, 24);
    for (int32_t columns = 1; columns <= 30; ++columns) {
        // The condition columns * rows <= 30 enumerates exactly the shapes ChooseButtonGrid must
        // accept, so ASSERT_TRUE below holds for each.
        for (int32_t rows = 1; columns * rows <= 30; ++rows) {
            const std::optional<GridChoice> choice = ChooseButtonGrid(safe, columns, rows);
            ASSERT_TRUE(choice);
            // Widths of zero or less, such as 30 x 1 giving -10, place nothing on screen and are
            // skipped.
            if (choice->grid.buttonWidth > 0) {
                check(choice->grid, choice->fontSize);
            }
        }
    }
}

// The safe area is the centre 80 % of the 720 x 540 design canvas, and the
// watermark sits right of the widest page buttons the widths allow.
TEST(SafeArea, IsTheCentreEightyPercentAndLeavesTheWatermarkRoom) {
    // 72 and 54 are a tenth of 720 and 540, so the safe area spans 576 x 432 design units.
    EXPECT_EQ(kTitleSafeArea.left, 72);
    EXPECT_EQ(kTitleSafeArea.right, 720 - 72);
    EXPECT_EQ(kTitleSafeArea.top, 54);
    EXPECT_EQ(kTitleSafeArea.bottom, 540 - 54);
    const LayoutArea watermark = WatermarkArea(kTitleSafeArea);
    EXPECT_EQ(watermark.right, kTitleSafeArea.right);
    EXPECT_EQ(watermark.bottom, kTitleSafeArea.bottom);
    EXPECT_EQ(watermark.top, kTitleSafeArea.bottom - kNavigationHeight);
    // Each pair stays below a combined width of 320, so no caption reset happens. This covers both
    // equal-width and own-width layouts, e.g. 50 and 269 are each sized separately.
    for (const auto& [previous, next] :
         {std::pair{159.9, 159.9}, {100.5, 159.0}, {160.9, 158.9}, {300.0, 19.9}, {50.0, 269.0}}) {
        const NavigationWidths w = ChooseNavigationWidths(previous, next);
        ASSERT_FALSE(w.resetCaptions) << previous << " " << next;
        EXPECT_LT(kTitleSafeArea.left + w.nextOffset + w.next, watermark.left)
            << previous << " " << next;
    }
}

// 6 x 6 exceeds 30 buttons, and 31 x 1 does too. Zero or negative counts are refused. 65536 x
// 65536 has a product that does not fit in int32_t, so the count check must not rely on a wrapped
// multiplication.
TEST(ButtonGrid, RefusesMoreThanThirtyButtonsAndCountsBelowOne) {
    for (auto [columns, rows] :
         {std::pair{6, 6}, {31, 1}, {0, 5}, {5, 0}, {-1, -1}, {65536, 65536}, {-65536, -65536}}) {
        EXPECT_FALSE(ChooseButtonGrid(LayoutArea{}, columns, rows)) << columns << " x " << rows;
    }
}

// top and height are in 540-line design units; start and lines are the expected output lines after
// scaling by outputHeight / 540.
struct LineCase {
    double top, height;
    int outputHeight;
    int32_t start, lines;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << c.top << " + " << c.height << " on " << c.outputHeight << " lines";
}

class EvenLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(EvenLineCases, ButtonEdgesGoToTheNearestEvenLine) {
    const LineCase& c = GetParam();
    // Both edges are scaled and each moves to its nearest even line. For 54 + 35 on 480 lines:
    // 48.0 .. 79.1 becomes 48 .. 80, so 32 lines.
    const LineSpan span = EvenLineSpan(c.top, c.height, c.outputHeight / 540.0);
    EXPECT_EQ(span.start, c.start);
    EXPECT_EQ(span.height, c.lines);
}

// 101 lies midway between 100 and 102 and goes up to 102. The 0.5-high case collapses to one line
// and is widened to the two-line minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvenLineCases,
    ::testing::Values(LineCase{54, 35, 480, 48, 32},   // first title row, NTSC
                      LineCase{204, 35, 480, 182, 30}, // 181.3 .. 212.4
                      LineCase{456, 30, 480, 406, 26}, // page buttons, NTSC: 405.3 .. 432
                      LineCase{54, 35, 576, 58, 36},   // PAL: 57.6 .. 94.9
                      LineCase{456, 30, 576, 486, 32}, // PAL: 486.4 .. 518.4
                      LineCase{100, 0.5, 540, 100, 2}, // never less than two lines
                      LineCase{101, 2, 540, 102, 2}));

// Every button of every accepted grid, on both standards, starts and ends on
// an even line inside the title-safe lines.
TEST(EvenLineSpan, EveryButtonOfEveryGridStaysOnEvenLinesInsideTheSafeArea) {
    const LayoutArea& safe = kTitleSafeArea;
    for (const int outputHeight : {480, 576}) {
        const double scale = outputHeight / 540.0;
        const double firstLine = outputHeight * 0.1;
        const double lastLine = outputHeight * 0.9;
        for (int32_t columns = 1; columns <= 30; ++columns) {
            for (int32_t rows = 1; columns * rows <= 30; ++rows) {
                // Every shape here was accepted in the previous test, so dereferencing the
                // optional is safe within this loop's range.
                const ButtonGrid g = ChooseButtonGrid(safe, columns, rows)->grid;
                for (int32_t r = 0; r <= rows; ++r) {
                    // The row after the last is the navigation row.
                    const bool navigation = r == rows;
                    const LineSpan span =
                        navigation ? EvenLineSpan(safe.bottom - kNavigationHeight,
                                                  kNavigationHeight, scale)
                                   : EvenLineSpan(safe.top + r * g.rowPitch, g.buttonHeight, scale);
                    SCOPED_TRACE(testing::Message() << outputHeight << ": " << columns << " x "
                                                    << rows << ", row " << r);
                    EXPECT_EQ(span.start % 2, 0);
                    EXPECT_EQ(span.height % 2, 0);
                    EXPECT_GE(span.start, firstLine);
                    EXPECT_LE(span.start + span.height, lastLine);
                }
            }
        }
    }
}

// Inputs are the measured caption widths in pixels. Outputs are both button widths, the next
// button's offset from the left safe edge, and whether the captions were reset to defaults.
struct WidthCase {
    double previous, next;
    int32_t previousWidth, nextWidth, nextOffset;
    bool reset;
};

std::ostream& operator<<(std::ostream& out, const WidthCase& c) {
    return out << "captions " << c.previous << " and " << c.next;
}

class NavigationWidthCases : public ::testing::TestWithParam<WidthCase> {};

TEST_P(NavigationWidthCases, WidenThePageButtonsOnlyAsFarAsTheCaptionsNeed) {
    const WidthCase& c = GetParam();
    const NavigationWidths w = ChooseNavigationWidths(c.previous, c.next);
    EXPECT_EQ(w.previous, c.previousWidth);
    EXPECT_EQ(w.next, c.nextWidth);
    EXPECT_EQ(w.nextOffset, c.nextOffset);
    EXPECT_EQ(w.resetCaptions, c.reset);
}

// Widths at most 100 give 100. Above that, each width is truncated after adding 1 (100.5 to 101,
// 140.0 to 141). The offset is the previous width plus 15. Once the widest reaches 160, each
// button keeps its own width until the sum reaches 320, which resets both buttons to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationWidthCases,
    ::testing::Values(WidthCase{80.4, 99.9, 100, 100, 115, false},    // both fit
                      WidthCase{100.0, 100.0, 100, 100, 115, false},  // exactly 100 fits
                      WidthCase{100.5, 10.0, 101, 101, 116, false},   // one just too wide
                      WidthCase{120.2, 130.7, 131, 131, 146, false},  // widest below 160
                      WidthCase{140.0, 170.0, 141, 171, 156, false},  // each its own width
                      WidthCase{170.0, 149.5, 171, 150, 186, false},  // sum 319.5 below 320
                      WidthCase{200.0, 150.0, 100, 100, 115, true},   // sum 350: reset
                      WidthCase{160.0, 160.0, 100, 100, 115, true})); // sum exactly 320

} // namespace
} // namespace morvane::authoring::menus
