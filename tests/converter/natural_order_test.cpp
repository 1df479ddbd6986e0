// Files picked together are added in natural order: letters without regard
// to case, runs of digits by their value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/natural_order.h"

namespace morvane::converter::test {
namespace {

struct OrderCase {
    const char* name;
    std::vector<std::string> picked;
    std::vector<std::string> added;
};

class NaturalOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NaturalOrderTest, FilesPickedTogetherAreSortedNaturally) {
    std::vector<std::string> files = GetParam().picked;
    SortNaturally(files);
    EXPECT_EQ(files, GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NaturalOrderTest,
    ::testing::Values(
        OrderCase{"PartsOfOneFilm",
                  {"/v/part10.mp4", "/v/Part3.mp4", "/v/part1.mp4", "/v/part2.mp4"},
                  {"/v/part1.mp4", "/v/part2.mp4", "/v/Part3.mp4", "/v/part10.mp4"}},
        // A name that runs on after the number, leading zeros, numbers past
        // what an integer holds, and names equal but for case (by bytes).
        OrderCase{"Edges",
                  {"/v/b.mp4", "/v/a10b.mp4", "/v/a10.mp4", "/v/a010.mp4", "/v/a9.mp4",
                   "/v/x100000000000000000000.mp4", "/v/x99999999999999999999.mp4", "/v/B.mp4"},
                  {"/v/a9.mp4", "/v/a010.mp4", "/v/a10.mp4", "/v/a10b.mp4", "/v/B.mp4", "/v/b.mp4",
                   "/v/x99999999999999999999.mp4", "/v/x100000000000000000000.mp4"}},
        OrderCase{"Nothing", {}, {}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::converter::test
