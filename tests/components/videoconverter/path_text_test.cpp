// File names as bytes through the component's UTF-16 text and back.
#include <gtest/gtest.h>

#include "components/videoconverter/path_text.h"

namespace morvane::videoconverter {
namespace {

struct NameCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class PathNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PathNames, GoThroughTheTextAndBackUnchanged) {
    const NameCase& c = GetParam();
    EXPECT_EQ(PathToUtf16(c.bytes), c.text);
    EXPECT_EQ(PathFromUtf16(c.text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathNames,
    ::testing::Values(NameCase{"Ascii", "/home/ann/clip.mp4", u"/home/ann/clip.mp4"},
                      NameCase{"Utf8", "/v/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5.mp4",
                               u"/v/caf\u00e9 \u20ac \U0001F3A5.mp4"},
                      // Latin-1 bytes from an old camera's file system.
                      NameCase{"Latin1", "/v/f\xe9te.mpg", u"/v/f\xdce9te.mpg"},
                      NameCase{"TruncatedSequence", "a\xe2\x82", u"a\xdce2\xdc82"},
                      NameCase{"Overlong", "\xc0\xaf", u"\xdcc0\xdcaf"},
                      // A surrogate written as UTF-8 (CESU) is not valid UTF-8 either.
                      NameCase{"EncodedSurrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
                      NameCase{"BeyondUnicode", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathNames, LoneSurrogatesNoPathMakesBecomeReplacementCharacters) {
    EXPECT_EQ(PathFromUtf16(u"a\xd800z"), "a\xef\xbf\xbdz");
    EXPECT_EQ(PathFromUtf16(u"a\xdc10z"), "a\xef\xbf\xbdz");
}

} // namespace
} // namespace morvane::videoconverter
