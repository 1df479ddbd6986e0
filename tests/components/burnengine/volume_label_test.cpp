/*
 * Checks how a free-form title becomes a volume label. Letters are upper-cased, and accented or
 * ligature Latin letters are folded to A to Z, so "ß" gives SS and "Œ" gives OE. Each run of other
 * characters becomes one underscore, trimmed at both ends. Bytes that are not valid UTF-8 act as
 * separators. A label is cut to 32 characters; a title with no usable characters gives DVD_VIDEO.
 * LabelDiffersFromTitle reports whether the label differs from the typed title, and an empty title
 * is not reported.
 */
#include <gtest/gtest.h>

#include "components/burnengine/volume_label.h"

namespace morvane::burnengine {
namespace {

TEST(VolumeLabelTest, TitlesBecomeValidLabels) {
    struct Case {
        const char* title;
        const char* label;
        bool reported; // the label differs from the title as typed
    };
    const Case cases[] = {
        {"HOLIDAY", "HOLIDAY", false},
        {"HOLIDAY_2024", "HOLIDAY_2024", false},
        {"My Holiday 2024!", "MY_HOLIDAY_2024", true},
        {"  summer -- trip  ", "SUMMER_TRIP", true},
        {"snake_case_title", "SNAKE_CASE_TITLE", true},
        {"F\u00eate d'\u00e9t\u00e9", "FETE_D_ETE", true},
        {"Caf\u00e9 \u2615 No\u00ebl", "CAFE_NOEL", true},
        {"Stra\u00dfe", "STRASSE", true},
        {"\u0152uvres compl\u00e8tes", "OEUVRES_COMPLETES", true},
        {"\u00c6r\u00f8", "AERO", true},
        {"\u0141\u00f3d\u017a", "LODZ", true},
        {"e\u0301te\u0301", "ETE", true},                            // decomposed accents
        {"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", "DVD_VIDEO", true}, // no Latin letter
        {"\u65e5\u672c 2024", "2024", true},
        {"A\xff"
         "B",
         "A_B", true},        // not UTF-8
        {"A\xc3", "A", true}, // cut UTF-8 sequence
        {"", "DVD_VIDEO", false},
        {"!!!", "DVD_VIDEO", true},
        {"--V", "V", true}, // never starts like an option
        {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true},
        {"a234567890123456789012345678901 x", "A234567890123456789012345678901", true},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(VolumeLabelFromTitle(c.title), c.label);
        EXPECT_EQ(LabelDiffersFromTitle(c.title), c.reported);
    }
}

TEST(VolumeLabelTest, LabelsHoldOnlyTheAllowedCharacters) {
    // Every byte value from 1 to 255, then every two-byte UTF-8 sequence, so invalid bytes and
    // every two-byte character are both covered.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    for (char32_t cp = 0x80; cp < 0x800; ++cp) { // every two-byte character
        // For cp 0x80 this gives the bytes 0xC2 0x80: the lead byte holds the top 5 bits, the
        // continuation byte the low 6.
        all += static_cast<char>(0xC0 | (cp >> 6));
        all += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // 90-byte windows that step by 7 often start or end inside a multi-byte sequence. Every label
    // must still be non-empty, no longer than kMaxVolumeLabel, and made only of A to Z, 0 to 9 and
    // underscore.
    for (size_t start = 0; start < all.size(); start += 7) {
        std::string label = VolumeLabelFromTitle(all.substr(start, 90));
        EXPECT_LE(label.size(), kMaxVolumeLabel);
        EXPECT_FALSE(label.empty());
        EXPECT_EQ(label.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"),
                  std::string::npos);
    }
}

} // namespace
} // namespace morvane::burnengine
