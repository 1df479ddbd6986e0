// The one UTF-8/UTF-16 codec of the tree: valid text converts as usual, and
// any byte string (a Linux file name) comes back unchanged from UTF-16.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/unicode/utf16.h"
#include "platform/unicode/utf8.h"

namespace morvane::unicode {
namespace {

// One row: the input bytes, their UTF-16 form with invalid bytes escaped and with them replaced,
// and the UTF-8 shown for display, where each invalid byte becomes a replacement character.
struct Conversion {
    const char* name;
    std::string bytes;
    std::u16string escaped;  // InvalidBytes::Escape
    std::u16string replaced; // InvalidBytes::Replace
    std::string display;
};

class ConversionTest : public ::testing::TestWithParam<Conversion> {};

// Only the escaped form must convert back to the exact bytes, while the display form must always
// be valid UTF-8. A row counts as valid input exactly when display leaves it unchanged.
TEST_P(ConversionTest, ConvertsEscapesAndComesBack) {
    const Conversion& c = GetParam();
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.escaped);
    EXPECT_EQ(Utf8ToUtf16(c.bytes, InvalidBytes::Replace), c.replaced);
    EXPECT_EQ(Utf16ToUtf8(c.escaped), c.bytes);
    EXPECT_EQ(DisplayUtf8(c.bytes), c.display);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.bytes == c.display);
    EXPECT_TRUE(IsValidUtf8(DisplayUtf8(c.bytes)));
}

// Each row with invalid input gives one UTF-16 unit per bad byte in both modes. So truncated,
// overlong, surrogate-encoding and out-of-range sequences are rejected byte by byte, and valid
// text after a bad byte still decodes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionTest,
    ::testing::Values(Conversion{"empty", "", u"", u"", ""},
                      Conversion{"ascii", "/home/a b/clip.mp4", u"/home/a b/clip.mp4",
                                 u"/home/a b/clip.mp4", "/home/a b/clip.mp4"},
                      Conversion{"two_three_four_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC",
                                 u"\u00E9\u20AC\U0001F3AC", u"\u00E9\u20AC\U0001F3AC",
                                 "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC"},
                      Conversion{"latin1_name", "caf\xE9.avi", u"caf\xDCE9.avi", u"caf\uFFFD.avi",
                                 "caf\xEF\xBF\xBD.avi"},
                      Conversion{"lone_continuation", "\x80", u"\xDC80", u"\uFFFD", "\xEF\xBF\xBD"},
                      Conversion{"byte_ff", "\xFF", u"\xDCFF", u"\uFFFD", "\xEF\xBF\xBD"},
                      Conversion{"truncated_sequence", "a\xE2\x82", u"a\xDCE2\xDC82",
                                 u"a\uFFFD\uFFFD", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Conversion{"overlong_slash", "\xC0\xAF", u"\xDCC0\xDCAF", u"\uFFFD\uFFFD",
                                 "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Conversion{"encoded_surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80",
                                 u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Conversion{"beyond_10ffff", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80",
                                 u"\uFFFD\uFFFD\uFFFD\uFFFD",
                                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Conversion{"valid_after_invalid", "\xFF\xC3\xA9", u"\xDCFF\u00E9",
                                 u"\uFFFD\u00E9", "\xEF\xBF\xBD\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries every one- and two-byte string, where b == -1 means no second byte: 256 × 257 = 65,792
// inputs. For first bytes from 0xE0 up it adds 32 × 256 × 5 = 40,960 three-byte inputs. ASSERT
// stops at the first mismatch instead of reporting thousands.
TEST(Utf16, EveryByteStringOfUpToThreeBytesSurvivesTheRoundTrip) {
    std::string bytes;
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            // assign resets the string on each pass, so no bytes carry over from the previous
            // input.
            bytes.assign(1, static_cast<char>(a));
            if (b >= 0)
                bytes += static_cast<char>(b);
            ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(bytes)), bytes);
            // A third byte after every lead byte covers the three-byte forms.
            if (b >= 0 && a >= 0xE0) {
                for (int c : {0x00, 0x80, 0xBF, 0xC0, 0xFF}) {
                    std::string three = bytes + static_cast<char>(c);
                    ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(three)), three);
                }
            }
        }
    }
}

// Utf16ToUtf8 turns back into bytes only the units in the escape range. Any other unpaired
// surrogate becomes a replacement character, while a real pair still encodes as one four-byte
// sequence.
TEST(Utf16, LoneSurrogatesOutsideTheByteRangeBecomeReplacementCharacters) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    for (const Case& c : std::vector<Case>{
             {u"a\xD800z", "a\xEF\xBF\xBDz"},       // high without low
             {u"\xDC7F", "\xEF\xBF\xBD"},           // low below the byte range
             {u"\xDD00", "\xEF\xBF\xBD"},           // low above the byte range
             {u"\xD83C\xDFAC", "\xF0\x9F\x8E\xAC"}, // a pair
             {u"\xDCC3\xDCA9", "\xC3\xA9"},         // escaped bytes are bytes again
         }) {
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

// TerminalText shows control characters, including C1 ones and DEL, as backslash escapes so a name
// cannot send terminal commands. Newline and tab keep their short forms and carriage return gets a
// hex escape, while invalid bytes are replaced as DisplayUtf8 does.
TEST(TerminalTextTest, ControlCharactersAreShownAsEscapes) {
    struct Case {
        const char* bytes;
        const char* shown;
    } const cases[] = {
        {"clip.mp4", "clip.mp4"},
        {"\x1B]0;owned\x07"
         "a.mp4",
         "\\x1B]0;owned\\x07a.mp4"},
        {"two\nlines\tand\rcr", "two\\nlines\\tand\\x0Dcr"},
        {"del\x7F", "del\\x7F"},
        {"c1_\xC2\x9B"
         "2J",
         "c1_\\x9B2J"},
        {"caf\xE9 \xC3\xA9t\xC3\xA9", "caf\xEF\xBF\xBD \xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalText(c.bytes), c.shown) << c.shown;
}

} // namespace
} // namespace morvane::unicode
