// The arithmetic of the simple text menu: the button grid set by
// SetButtonCount and the widths of the previous/next page buttons. All values
// are pixels of the 720 x 540 design canvas.
#pragma once

#include <cstdint>
#include <optional>

namespace morvane::authoring::menus {

// A rectangle of the design canvas by its edges; by default the title-safe
// area, in which the text menu lays out its buttons.
struct LayoutArea {
    int32_t left = 72, top = 54, right = 648, bottom = 486;
};

// The title-safe area: the centre 80 % of the width and of the height. Old
// television sets overscan, enlarging the picture so that up to about a tenth
// of it on every side falls outside the screen; only what lies inside this
// area is sure to be seen whole. 72 of the 720 columns on the left and right;
// 54 of the 540 design lines at the top and bottom, which is 48 of 480 lines
// (NTSC) and 57.6 of 576 lines (PAL) once the page is scaled to its output
// height. Every caption, page button and the watermark lie inside it. The
// edges also fall on block boundaries of the coded picture (multiples of 8
// columns and of 16 output lines on NTSC), so the coding noise around text
// near them stays inside too.
inline constexpr LayoutArea kTitleSafeArea{};

// Height of the navigation row, the last row of the layout area.
inline constexpr int32_t kNavigationHeight = 30;

// The widest the previous and next buttons together can be (two buttons
// below 160 pixels or one pair below 320, and the gap between them), so the
// watermark beside them never meets them.
inline constexpr int32_t kWidestNavigation = 336;

// Where the watermark goes: the rest of the navigation row to the right of
// the widest page buttons, up to the area's right edge.
constexpr LayoutArea WatermarkArea(const LayoutArea& area) {
    return LayoutArea{area.left + kWidestNavigation + 8, area.bottom - kNavigationHeight,
                      area.right, area.bottom};
}

// Title buttons per page and their geometry. Eight rows of 35 pixels every
// 50 lines from the top of the safe area end at line 439, clear of the
// navigation row at 456; the buttons span the safe area's width.
struct ButtonGrid {
    int32_t columns = 1;
    int32_t rows = 8;
    int32_t rowPitch = 50;
    int32_t buttonHeight = 35;
    int32_t buttonWidth = kTitleSafeArea.right - kTitleSafeArea.left;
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

// The output lines of a button: where a design span [top, top + height)
// lies once the page is scaled by `scale` (output lines per design line).
struct LineSpan {
    int32_t start = 0;
    int32_t height = 0;
};

// A DVD shows its button overlay in two interlaced fields, and a highlight
// that starts or ends on an odd line is drawn in one field only there, which
// flickers (spumux warns of it). Both edges therefore go to the nearest even
// line, and a span is at least two lines high. Rounding to the nearest line
// keeps an edge of the title-safe area inside it (57.6 becomes 58, 518.4
// becomes 518).
LineSpan EvenLineSpan(double top, double height, double scale);

} // namespace morvane::authoring::menus
