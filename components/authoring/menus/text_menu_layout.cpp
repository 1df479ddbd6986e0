/*
 * Computes the text menu's button grid, the page button widths and the even-line spans of buttons
 * in output lines, by plain arithmetic on the values passed in, with no state.
 */
#include "components/authoring/menus/text_menu_layout.h"

#include <algorithm>
#include <cmath>

namespace morvane::authoring::menus {

namespace {
constexpr int64_t kMaxButtonsPerPage = 30;
constexpr int32_t kStandardWidth = 100;
constexpr int32_t kNavigationGap = 15;
} // namespace

std::optional<GridChoice> ChooseButtonGrid(const LayoutArea& area, int32_t columns, int32_t rows) {
    // The 64-bit product keeps huge counts from overflowing before the 30-button check.
    if (columns < 1 || rows < 1 || int64_t{columns} * rows > kMaxButtonsPerPage) {
        return std::nullopt;
    }
    GridChoice choice;
    ButtonGrid& grid = choice.grid;
    grid.columns = columns;
    grid.rows = rows;
    // One row's height stays free below the title buttons for the page buttons.
    grid.rowPitch = (area.bottom - area.top) / (rows + 1);
    grid.buttonHeight = grid.rowPitch - 10;
    choice.fontSize = grid.rowPitch - 20;
    // The added 30 is the gap after the last column: two columns in the 576-wide area give pitch
    // 303 and width 273.
    grid.columnPitch = (area.right - area.left + 30) / columns;
    grid.buttonWidth = grid.columnPitch - 30;
    return choice;
}

NavigationWidths ChooseNavigationWidths(double previousWidth, double nextWidth) {
    NavigationWidths widths;
    // Written as negations so NaN widths also keep the standard 100.
    if (!(previousWidth > kStandardWidth) && !(nextWidth > kStandardWidth)) {
        return widths;
    }
    const double widest = std::max(previousWidth, nextWidth);
    if (widest < 160) {
        // The added 1 takes in the width's fraction: 130.4 and 90 make both buttons 131.
        widths.previous = widths.next = static_cast<int32_t>(widest + 1);
    } else if (previousWidth + nextWidth < 320) {
        widths.previous = static_cast<int32_t>(previousWidth + 1);
        widths.next = static_cast<int32_t>(nextWidth + 1);
    } else {
        widths.resetCaptions = true;
    }
    widths.nextOffset = widths.previous + kNavigationGap;
    return widths;
}

LineSpan EvenLineSpan(double top, double height, double scale) {
    const auto even = [](double line) {
        // Rounds to the nearest even line, halves upward: 57.6 gives 58, 113 gives 114.
        return static_cast<int32_t>(2 * std::floor(line / 2 + 0.5));
    };
    LineSpan span;
    span.start = even(top * scale);
    // At least two lines, even when both edges round to the same line.
    span.height = std::max(even((top + height) * scale) - span.start, 2);
    return span;
}

} // namespace morvane::authoring::menus
