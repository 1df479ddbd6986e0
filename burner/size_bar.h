// The size bar of the main window: how much of the bar the image fills, where
// the single-layer and dual-layer DVD marks stand, and the size as text. The
// pixel figures are those of the window's fixed layout; the fractions let a
// bar of any size be drawn alike.
#pragma once

#include <string>

namespace morvane::burner {

inline constexpr int kSizeOutlineWidth = 481;                // the whole bar
inline constexpr int kSizeFullScale = kSizeOutlineWidth - 2; // what the fill can span
inline constexpr int kSingleLayerMark = 218;                 // from the fill's left edge
inline constexpr int kDualLayerMark = 397;                   // from the fill's left edge
inline constexpr double kSingleLayerMarkFraction = double(kSingleLayerMark) / kSizeFullScale;
inline constexpr double kDualLayerMarkFraction = double(kDualLayerMark) / kSizeFullScale;

struct SizeBar {
    int fillWidth = 0;         // pixels of the fill, 0 .. kSizeFullScale
    double fillFraction = 0.0; // the fill as a fraction of the full scale, 0 .. 1
    std::string text;          // the size shown on the bar and as its hint
};

// The decimal separator of the user's locale ("." when it cannot be read).
std::string UserDecimalSeparator();

// VALUE with exactly two decimals and SEPARATOR as decimal point, no
// thousands separators ("1024.00").
std::string FormatFixed2(double value, const std::string& separator);

// The bar for an image of `bytes`: K = bytes / 1024; the fill is
// K * 218 / (4.37 * 1024 * 1024) truncated, at most the full scale (the
// fraction is the same without truncation); the text is the size in
// gigabytes when above 1 ("4.37 Gb"), else in megabytes ("700.00 Mb"), where
// less than 2 megabytes show as 0.
SizeBar ComputeSizeBar(double bytes, const std::string& decimalSeparator);

} // namespace morvane::burner
