/*
 * Converts a size in KB into the size bar's pixel width or fraction, classifies it against the
 * single-layer and dual-layer capacities, and formats it as text with the user's decimal
 * separator. All scaling uses 285 pixels per `kSingleLayerKB`.
 */
#include "converter/size_estimate.h"

#include <algorithm>
#include <charconv>

#include <langinfo.h>
#include <locale.h>

namespace morvane::converter {

int SizeBarWidth(int64_t kb, int frameWidth) {
    // Example: 9,000,000 KB gives about 566.2 pixels, drawn as 566, which is under the default
    // limit of 590.
    const double exact = static_cast<double>(kb) * kSingleLayerPixels / kSingleLayerKB;
    const int limit = std::max(frameWidth - 2, 0);
    if (exact >= limit)
        return limit;
    // Negative sizes give 0 rather than a negative width.
    if (exact <= 0.0)
        return 0;
    return static_cast<int>(exact);
}

double SizeBarFraction(int64_t kb) {
    const double exact = static_cast<double>(kb) * kSingleLayerPixels / kSingleLayerKB;
    // For example, exactly `kSingleLayerKB` gives 285/590, about 0.483, which is
    // `kSingleLayerFraction`.
    return std::clamp(exact / kSizeBarFullWidth, 0.0, 1.0);
}

DiscFit FitOnDisc(int64_t kb, double singleLayerKB, double dualLayerKB) {
    const double size = static_cast<double>(kb);
    // A size equal to a capacity still fits it, because only strictly larger sizes move to the
    // next class.
    if (size > dualLayerKB)
        return DiscFit::TooBig;
    if (size > singleLayerKB)
        return DiscFit::DualLayerOnly;
    return DiscFit::SingleLayer;
}

std::string FixedTwoDecimals(double value, char decimalSeparator) {
    char buffer[64];
    // to_chars always writes '.', and that character is then swapped for the wanted separator.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return "?";
    std::string text(buffer, end);
    if (size_t dot = text.find('.'); dot != std::string::npos)
        text[dot] = decimalSeparator;
    return text;
}

std::string SizeText(int64_t kb, char decimalSeparator) {
    const double gb = static_cast<double>(kb) / 1048576.0;
    // Gb is used only strictly above 1 GB; exactly 1,048,576 KB prints as "1024.00 Mb".
    if (gb > 1.0)
        return FixedTwoDecimals(gb, decimalSeparator) + " Gb";
    return FixedTwoDecimals(static_cast<double>(kb) / 1024.0, decimalSeparator) + " Mb";
}

char UserDecimalSeparator() {
    // Asks the user's locale without making it the program's: number
    // parsing elsewhere in the process keeps the "C" rules.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return '.';
    const char* point = nl_langinfo_l(RADIXCHAR, user);
    // Only a one-character separator is taken; an empty or longer radix string falls back to '.'.
    const char separator = point && point[0] && !point[1] ? point[0] : '.';
    freelocale(user);
    return separator;
}

} // namespace morvane::converter
