/*
 * Table tests for the text menu's layout arithmetic. ChooseButtonGrid sizes a button grid in the
 * default LayoutArea and refuses impossible counts. ChooseNavigationWidths sizes the previous and
 * next page buttons from their caption widths. Each case lists the exact integers expected, and
 * operator<< names the cases in test output.
 */
#include "authoring/menus/text_menu_layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <tuple>

namespace morvane::authoring::menus {
namespace {

// One expected grid for a column and row count, laid out in the default LayoutArea.
struct GridCase {
    int32_t columns, rows;
    int32_t rowPitch, buttonHeight, fontSize, columnPitch, buttonWidth;
};

std::ostream& operator<<(std::ostream& out, const GridCase& c) {
    return out << c.columns << " x " << c.rows;
}

class ButtonGridCases : public ::testing::TestWithParam<GridCase> {};

TEST_P(ButtonGridCases, FillsTheLayoutAreaLeavingOneRowForThePageButtons) {
    const GridCase& c = GetParam();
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

// The expected numbers follow fixed steps in every case. The row pitch is 480 divided by rows plus
// one, rounded down (8 rows: 480 / 9 = 53). Button height is the pitch minus 10 and font size is
// the height minus 10 (53, 43, 33). The column pitch is 670 divided by columns, rounded down (3
// columns: 223), and button width is that pitch minus 30.
INSTANTIATE_TEST_SUITE_P(DesignCases, ButtonGridCases,
                         ::testing::Values(GridCase{1, 8, 53, 43, 33, 670, 640},
                                           GridCase{2, 5, 80, 70, 60, 335, 305},
                                           GridCase{3, 10, 43, 33, 23, 223, 193},
                                           GridCase{30, 1, 240, 230, 220, 22, -8}));

TEST(ButtonGrid, RefusesMoreThanThirtyButtonsAndCountsBelowOne) {
    // The refused counts are 36 and 31 buttons, zero or negative counts, and 65536 by 65536 or
    // -65536 by -65536, whose product, 2^32, does not fit in 32 bits.
    for (auto [columns, rows] :
         {std::pair{6, 6}, {31, 1}, {0, 5}, {5, 0}, {-1, -1}, {65536, 65536}, {-65536, -65536}}) {
        EXPECT_FALSE(ChooseButtonGrid(LayoutArea{}, columns, rows)) << columns << " x " << rows;
    }
}

// Two caption widths, with the expected button widths, the next button's offset and whether the
// captions are reset.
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

// Across the cases, widths round up (100.5 gives 101) with 100 as the least. Both buttons take the
// wider width while it is below 160, and each keeps its own from 160 on. A sum of 320 or more
// falls back to 100 and 100 with resetCaptions set. nextOffset is always the previous width plus
// 15 (141 + 15 = 156).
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
