// The rules on a sequence header that decide whether a video stream is
// copied: here the rate rules, which depend on the title's rate control.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/videoconverter/stream_copy_rules.h"

namespace morvane::videoconverter {
namespace {

// Every field is fixed except the stated bitrate, so each table row varies only the stream's rate
// and the title's rate control.
Mpeg2Sequence NtscWidescreen(int64_t statedRate) {
    Mpeg2Sequence s;
    s.width = 720;
    s.height = 480;
    s.aspectCode = 3;
    s.frameRateCode = 4;
    s.bitRate = statedRate;
    s.vbvBufferBits = 1835008;
    s.mpeg2 = true;
    s.profileLevel = 0x48; // Main Profile at Main Level
    s.chromaFormat = 1;
    return s;
}

// One row: the stream's stated rate, whether the title uses constant rate and at what rate, and
// the refusal text expected word for word.
struct RateCase {
    const char* name;
    int64_t stated;
    bool constantRate;
    int64_t titleRate;
    const char* refusal; // nullptr: copied
};

// Names each row in gtest output by its name instead of printing the struct's bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(CopyRates, FollowTheTitlesRateControl) {
    const RateCase& c = GetParam();
    DvdFormat f;
    f.constantRate = c.constantRate;
    f.videoBitrate = c.titleRate;
    // The third argument, 192000, is the same for every row.
    const std::optional<std::string> refusal =
        VideoCopyRefusal(NtscWidescreen(c.stated), f, 192000);
    // For a copied row, any refusal text is streamed into the failure message; for a refused row,
    // value_or("copied") makes a wrong copy show up as "copied" against the expected text.
    if (!c.refusal)
        EXPECT_FALSE(refusal.has_value()) << *refusal;
    else
        EXPECT_EQ(refusal.value_or("copied"), c.refusal);
}

// With constant rate, only a stated rate above the title's rate is refused: 8000000 against
// 4000000 is refused, while 4000000 and 3000000 are copied. Without constant rate, 8000000 is
// copied and 9700000 is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyRates,
    ::testing::Values(
        RateCase{"AnyLegalRateOnAnOrdinaryDisc", 8000000, false, 4000000, nullptr},
        RateCase{"AtTheFittedRate", 4000000, true, 4000000, nullptr},
        RateCase{"BelowTheFittedRate", 3000000, true, 4000000, nullptr},
        RateCase{"AboveTheFittedRate", 8000000, true, 4000000,
                 "a stated bitrate of 8000 kbit/s, above the 4000 kbit/s that fill the disc"},
        RateCase{"TooHighWithTheSound", 9700000, false, 6000000,
                 "a stated bitrate of 9700 kbit/s, too high with the sound"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::videoconverter
