#include "components/authoring/progress_beat.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace morvane::authoring {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

// A beat repeats the value last reported (or the starting value) once a
// period has passed without a report, and not before.
TEST(ProgressBeat, RepeatsTheCurrentValueOnlyWhenAPeriodPassedWithoutReport) {
    std::vector<int16_t> heard;
    auto record = [&](int16_t s) {
        heard.push_back(s);
        return s;
    };
    ProgressBeat everyTime(record, 12, milliseconds(0));
    EXPECT_TRUE(everyTime.Beat());
    EXPECT_EQ(everyTime.Report(40), 40);
    EXPECT_TRUE(everyTime.Beat());
    EXPECT_EQ(heard, (std::vector<int16_t>{12, 40, 40}));

    heard.clear();
    ProgressBeat never(record, 12, hours(1));
    EXPECT_TRUE(never.Beat());
    EXPECT_EQ(never.Report(50), 50);
    EXPECT_TRUE(never.Beat());
    EXPECT_EQ(heard, (std::vector<int16_t>{50}));
}

// A receiver's -1, to a report or to a beat, stops every later beat and wait.
TEST(ProgressBeat, AStopAnswerEndsBeatsAndWaits) {
    int calls = 0;
    ProgressBeat beat(
        [&](int16_t s) -> int16_t {
            ++calls;
            return calls == 2 ? -1 : s;
        },
        0, milliseconds(0));
    EXPECT_TRUE(beat.Beat());
    EXPECT_FALSE(beat.Beat());
    EXPECT_TRUE(beat.StopAsked());
    EXPECT_FALSE(beat.Beat());
    EXPECT_FALSE(beat.WaitUntil([] { return false; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(beat.State(), 0); // the value reported, not the answer
}

TEST(ProgressBeat, WaitUntilEndsWhenFinished) {
    int looks = 0;
    ProgressBeat beat(nullptr, 5, milliseconds(0));
    EXPECT_TRUE(beat.WaitUntil([&] { return ++looks == 3; }, milliseconds(1)));
    EXPECT_EQ(looks, 3);
}

} // namespace
} // namespace morvane::authoring
