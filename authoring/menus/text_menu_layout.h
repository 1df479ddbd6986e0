// The arithmetic of the simple text menu: the button grid set by
// SetButtonCount and the widths of the previous/next page buttons. All values
// are pixels of the 720 x 540 design canvas.
#pragma once

#include <cstdint>
#include <optional>

namespace morvane::authoring::menus {

// Where the buttons are laid out.
struct LayoutArea {
    int32_t left = 40, top = 30, right = 680, bottom = 510;
};

// Title buttons per page and their geometry.
struct ButtonGrid {
    int32_t columns = 1;
    int32_t rows = 8;
    int32_t rowPitch = 50;
    int32_t buttonHeight = 35;
    int32_t buttonWidth = 640;
    int32_t columnPitch = 0; // used only for columns after the first
};

struct GridChoice {
    ButtonGrid grid;
    int32_t fontSize;
};

// The grid of `columns` x `rows` title buttons with the caption size that fits
// it. Nothing when the request is refused: more than 30 buttons, or a count
// that is not positive.
std::optional<GridChoice> ChooseButtonGrid(const LayoutArea& area, int32_t columns, int32_t rows);

// Widths of the page buttons from the measured caption widths.
struct NavigationWidths {
    int32_t previous = 100;
    int32_t next = 100;
    int32_t nextOffset = 115;   // left of the next button, from the area's left
    bool resetCaptions = false; // both captions too wide: back to "< back" / "next >"
};

// A caption up to 100 pixels fits the standard 100-pixel button. Otherwise
// both buttons widen to the wider caption when it is below 160; else each to
// its own caption when both together are below 320; else the captions are
// reset and the widths stay 100.
NavigationWidths ChooseNavigationWidths(double previousWidth, double nextWidth);

} // namespace morvane::authoring::menus
