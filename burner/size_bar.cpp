/*
 * Turns an image size into the main window's size bar: its pixel fill, its fraction and its text,
 * with the text's decimal point taken from the user's locale.
 */
#include "burner/size_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>

namespace morvane::burner {

std::string UserDecimalSeparator() {
    try {
        char point = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
        return std::string(1, point);
    } catch (const std::exception&) {
        return ".";
    }
}

std::string FormatFixed2(double value, const std::string& separator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    auto dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, separator);
    return text;
}

SizeBar ComputeSizeBar(double bytes, const std::string& decimalSeparator) {
    SizeBar bar;
    double k = bytes / 1024.0;
    // Scales so that 4.37 * 1024 * 1024 K lands exactly on the single-layer mark: an image of that
    // size gives 218 pixels, half of it gives 109.
    double exact = k * kSingleLayerMark / (4.37 * 1024 * 1024);
    bar.fillWidth = static_cast<int>(std::clamp(std::trunc(exact), 0.0, double(kSizeFullScale)));
    bar.fillFraction = std::clamp(exact / kSizeFullScale, 0.0, 1.0);
    double m = k / 1024.0;
    double g = k / 1048576.0;
    // Sizes under 2 megabytes read as "0.00 Mb", and anything above 1 gigabyte switches to the
    // gigabyte text.
    if (m < 2)
        m = 0;
    bar.text = g > 1 ? FormatFixed2(g, decimalSeparator) + " Gb"
                     : FormatFixed2(m, decimalSeparator) + " Mb";
    return bar;
}

} // namespace morvane::burner
