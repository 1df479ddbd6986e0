// The timeline rules on packet sequences: gaps closed to the longest hold,
// streams kept in step across a jump, restarting clocks joined seamlessly.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ffmpeg/av_ptr.h"
#include "components/videoconverter/timeline.h"

namespace morvane::videoconverter {
namespace {

// Times in milliseconds (time base 1/1000).
struct In {
    // slot picks one of the mender's two streams; at is written to both pts and dts.
    int slot;
    int64_t at;
    int64_t duration;
};

// mended holds the pts that each packet is expected to carry after Mend, in the same order as
// packets.
struct TimelineCase {
    const char* name;
    bool clockMayRestart;
    std::vector<In> packets;
    std::vector<int64_t> mended; // where each packet ends up
};

void PrintTo(const TimelineCase& c, std::ostream* os) {
    *os << c.name;
}

class Timelines : public ::testing::TestWithParam<TimelineCase> {};

// One packet is reused: Mend rewrites its timestamps in place, and only the pts is recorded. The
// time base {1, 1000} makes every value a millisecond.
TEST_P(Timelines, AreMended) {
    const TimelineCase& c = GetParam();
    TimelineMender mender(2, c.clockMayRestart);
    ffmpeg::PacketPtr packet = ffmpeg::AllocPacket();
    std::vector<int64_t> got;
    for (const In& in : c.packets) {
        packet->pts = packet->dts = in.at;
        packet->duration = in.duration;
        mender.Mend(packet.get(), {1, 1000}, in.slot);
        got.push_back(packet->pts);
    }
    EXPECT_EQ(got, c.mended);
}

// The hold is in milliseconds; the cast drops any fraction of a millisecond.
constexpr int64_t kHold = static_cast<int64_t>(kLongestHoldSeconds * 1000);
constexpr int64_t kTenHours = 36000000;

// A jump lands kHold after the latest end of any stream: in SoundGoesOnThroughAGapInThePictures
// the sound ends at 2000, so the picture goes to 2000 + kHold. With clockMayRestart a drop from
// 5040 to 100, or a jump to 5000000, goes on at the previous end, 5040 or 40, without adding the
// hold.
INSTANTIATE_TEST_SUITE_P(
    Table, Timelines,
    ::testing::Values(
        TimelineCase{"SteadyStaysAsItIs",
                     false,
                     {{0, 0, 40}, {1, 0, 32}, {0, 40, 40}, {1, 32, 32}, {0, 80, 40}},
                     {0, 0, 40, 32, 80}},
        TimelineCase{"BothStreamsJumpTogether",
                     false,
                     {{0, 0, 40}, {1, 0, 40}, {1, kTenHours + 40, 40}, {0, kTenHours + 40, 40}},
                     {0, 0, 40 + kHold, 40 + kHold}},
        TimelineCase{"StreamsJumpByDifferentAmountsAndLandTogether",
                     false,
                     {{0, 0, 40}, {1, 0, 40}, {0, 70000, 40}, {1, kTenHours, 40}},
                     {0, 0, 40 + kHold, 40 + kHold}},
        TimelineCase{"SoundGoesOnThroughAGapInThePictures",
                     false,
                     {{0, 0, 40}, {1, 0, 1000}, {1, 1000, 1000}, {0, kTenHours, 40}},
                     {0, 0, 1000, 2000 + kHold}},
        TimelineCase{"AStretchedSampleLastsNoLongerThanTheHold",
                     false,
                     {{0, 0, 40}, {0, 40, kTenHours}, {0, kTenHours + 40, 40}},
                     {0, 40, 40 + kHold}},
        TimelineCase{"AStreamStartingSecondsLateKeepsItsPlace",
                     false,
                     {{0, 0, 1000}, {0, 1000, 1000}, {1, 6000, 32}},
                     {0, 1000, 6000}},
        TimelineCase{"AStreamStartingHoursLateIsPulledIn",
                     false,
                     {{0, 0, 1000}, {1, kTenHours, 32}},
                     {0, 1000 + kHold}},
        TimelineCase{"ARestartingClockGoesOnSeamlessly",
                     true,
                     {{0, 5000, 40}, {1, 5000, 40}, {0, 100, 40}, {1, 100, 40}},
                     {5000, 5000, 5040, 5040}},
        TimelineCase{"ARestartingClockJumpingAheadGoesOnSeamlessly",
                     true,
                     {{0, 0, 40}, {1, 0, 40}, {1, 5000000, 40}, {0, 5000000, 40}},
                     {0, 0, 40, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::videoconverter
