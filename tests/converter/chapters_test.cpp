#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "converter/chapters.h"

namespace morvane::converter {
namespace {

struct ChapterCase {
    double duration;
    double everyMinutes;
    std::vector<double> times;
};

void PrintTo(const ChapterCase& c, std::ostream* os) {
    *os << c.duration << " s every " << c.everyMinutes << " min";
}

class ChapterTimesTest : public ::testing::TestWithParam<ChapterCase> {};

TEST_P(ChapterTimesTest, MarksStayClearOfTheEnd) {
    EXPECT_EQ(ChapterTimes(GetParam().duration, GetParam().everyMinutes), GetParam().times);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChapterTimesTest,
    ::testing::Values(
        // A 5-minute title a third of a second long over: no 0.33 s chapter.
        ChapterCase{300.33, 1, {0, 60, 120, 180, 240}},
        ChapterCase{305.0, 1, {0, 60, 120, 180, 240, 300}}, // exactly 5 s left: kept
        ChapterCase{304.9, 1, {0, 60, 120, 180, 240}},      // under 5 s left: none
        ChapterCase{30.0, 1, {0}},                          // shorter than the interval
        ChapterCase{4.0, 0.01, {0}},                        // the whole title is the end
        ChapterCase{7.0, 0.02, {0, 1.2}}, ChapterCase{1e9, 1, [] {
                                                          std::vector<double> t;
                                                          for (int i = 0; i < kMaxChapters; ++i)
                                                              t.push_back(60.0 * i);
                                                          return t;
                                                      }()})); // at most 99 chapters

TEST(ChapterTimesTest, NonsenseGivesTheFirstMarkOnly) {
    EXPECT_EQ(ChapterTimes(600, 0), std::vector<double>{0});
    EXPECT_EQ(ChapterTimes(600, -1), std::vector<double>{0});
    EXPECT_EQ(ChapterTimes(1.0 / 0.0, 1), std::vector<double>{0});
}

} // namespace
} // namespace morvane::converter
