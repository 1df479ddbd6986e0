/*
 * Builds a volume label by decoding the title as UTF-8, one code point at a time. Each code point
 * becomes upper-case ASCII, a base-letter spelling from kFolds, nothing (for a combining accent),
 * or a separator underscore that never doubles. The result is then trimmed of underscores, cut to
 * kMaxVolumeLabel bytes, and replaced by kDefaultVolumeLabel if nothing is left.
 */
#include "components/burnengine/volume_label.h"

#include <cstdint>
#include <optional>

namespace morvane::burnengine {

namespace {

// Strips both ends; a string made only of underscores becomes empty.
void TrimUnderscores(std::string& s) {
    while (!s.empty() && s.back() == '_')
        s.pop_back();
    size_t first = s.find_first_not_of('_');
    s.erase(0, first == std::string::npos ? s.size() : first);
}

// The next code point of TEXT from POS (advanced past it); nullopt for a
// byte that does not start a well-formed UTF-8 sequence (POS moves one byte).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // Leads 0x80 to 0xC1 get length 0. Leads 0xF5 to 0xFF land in the 3-byte branch here and are
    // rejected by the check below, as is a sequence cut short by the end of the text.
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead >= 0xF5 || pos + length > text.size()) {
        ++pos;
        return std::nullopt;
    }
    // Keeps the lead's payload bits: 0xFF >> 3 = 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Rejects overlong forms, code points above 0x10FFFF and surrogates. For example, E0 80 80
    // decodes to 0, which is below 0x800, and is refused.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        // Only one byte is consumed on error, so the bytes after it are examined again on their
        // own.
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return cp;
}

struct Fold {
    char32_t first, last;
    const char* base;
};

// Latin-1 Supplement and Latin Extended-A letters and their base letters.
constexpr Fold kFolds[] = {
    {0xC0, 0xC5, "A"},   {0xC6, 0xC6, "AE"},   {0xC7, 0xC7, "C"},   {0xC8, 0xCB, "E"},
    {0xCC, 0xCF, "I"},   {0xD0, 0xD0, "D"},    {0xD1, 0xD1, "N"},   {0xD2, 0xD6, "O"},
    {0xD8, 0xD8, "O"},   {0xD9, 0xDC, "U"},    {0xDD, 0xDD, "Y"},   {0xDE, 0xDE, "TH"},
    {0xDF, 0xDF, "SS"},  {0xE0, 0xE5, "A"},    {0xE6, 0xE6, "AE"},  {0xE7, 0xE7, "C"},
    {0xE8, 0xEB, "E"},   {0xEC, 0xEF, "I"},    {0xF0, 0xF0, "D"},   {0xF1, 0xF1, "N"},
    {0xF2, 0xF6, "O"},   {0xF8, 0xF8, "O"},    {0xF9, 0xFC, "U"},   {0xFD, 0xFD, "Y"},
    {0xFE, 0xFE, "TH"},  {0xFF, 0xFF, "Y"},    {0x100, 0x105, "A"}, {0x106, 0x10D, "C"},
    {0x10E, 0x111, "D"}, {0x112, 0x11B, "E"},  {0x11C, 0x123, "G"}, {0x124, 0x127, "H"},
    {0x128, 0x131, "I"}, {0x132, 0x133, "IJ"}, {0x134, 0x135, "J"}, {0x136, 0x138, "K"},
    {0x139, 0x142, "L"}, {0x143, 0x14B, "N"},  {0x14C, 0x151, "O"}, {0x152, 0x153, "OE"},
    {0x154, 0x159, "R"}, {0x15A, 0x161, "S"},  {0x162, 0x167, "T"}, {0x168, 0x173, "U"},
    {0x174, 0x175, "W"}, {0x176, 0x178, "Y"},  {0x179, 0x17E, "Z"}, {0x17F, 0x17F, "S"},
};

// Linear search; the ranges do not overlap, so the first match is the only one.
const char* BaseLetters(char32_t cp) {
    for (const Fold& fold : kFolds) {
        if (cp >= fold.first && cp <= fold.last)
            return fold.base;
    }
    return nullptr;
}

// U+0300 to U+036F are dropped without a separator, so "e" followed by a combining acute gives
// just "E".
bool IsCombiningAccent(char32_t cp) {
    return cp >= 0x300 && cp <= 0x36F;
}

} // namespace

std::string VolumeLabelFromTitle(std::string_view title) {
    std::string label;
    auto separator = [&label] {
        // Adds an underscore only if the label does not already end in one, so "a - b" gives
        // "A_B".
        if (label.empty() || label.back() != '_')
            label += '_';
    };
    for (size_t pos = 0; pos < title.size();) {
        std::optional<char32_t> cp = NextCodePoint(title, pos);
        if (!cp) {
            separator();
        } else if (*cp >= 'a' && *cp <= 'z') {
            label += static_cast<char>(*cp - 'a' + 'A');
        } else if ((*cp >= 'A' && *cp <= 'Z') || (*cp >= '0' && *cp <= '9') || *cp == '_') {
            label += static_cast<char>(*cp);
        } else if (const char* base = BaseLetters(*cp)) {
            label += base;
        } else if (!IsCombiningAccent(*cp)) {
            separator();
        }
    }
    TrimUnderscores(label);
    // The cut can leave a trailing underscore, which is trimmed again. Every byte here is ASCII,
    // so the cut never splits a character.
    if (label.size() > kMaxVolumeLabel) {
        label.resize(kMaxVolumeLabel);
        TrimUnderscores(label);
    }
    // A title such as "!!!", or one written only in other scripts, leaves nothing and gets the
    // default label.
    if (label.empty())
        label = kDefaultVolumeLabel;
    return label;
}

bool LabelDiffersFromTitle(std::string_view title) {
    // "MY_DISC" gives false, while "My Disc" gives true because its label is "MY_DISC".
    return !title.empty() && VolumeLabelFromTitle(title) != title;
}

} // namespace morvane::burnengine
