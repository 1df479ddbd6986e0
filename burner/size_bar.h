// The size bar of the main window: how much of the outline the image fills
// (218 pixels stand for one single-layer DVD) and the size as text.
#pragma once

#include <string>

namespace morvane::burner {

inline constexpr int kSizeOutlineWidth = 481; // shTotal
inline constexpr int kSingleLayerMark = 218;  // shDVD, from the fill's left edge
inline constexpr int kDualLayerMark = 397;    // shDLDVD

struct TSizeBar {
    int fillWidth = 0; // shSize
    std::string text;  // lblSize, and the hints of lblSize, shSize and shTotal
};

// The decimal separator of the user's locale ("." when it cannot be read).
std::string UserDecimalSeparator();

// VALUE with exactly two decimals and SEPARATOR as decimal point, no
// thousands separators ("1024.00").
std::string FormatFixed2(double value, const std::string& separator);

// The bar for an image of `bytes`: K = bytes / 1024; the fill is
// K * 218 / (4.37 * 1024 * 1024) truncated, at most the outline's width
// minus 2; the text is the size in gigabytes when above 1 ("4.37 Gb"), else
// in megabytes ("700.00 Mb"), where less than 2 megabytes show as 0.
TSizeBar ComputeSizeBar(double bytes, const std::string& decimalSeparator);

} // namespace morvane::burner
