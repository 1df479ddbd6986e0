#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "converter/duration_text.h"
#include "converter/messages.h"
#include "converter/size_estimate.h"

namespace morvane::converter {
namespace {

TEST(FormatDurationTest, Parts) {
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(9), "00:00:09");
    EXPECT_EQ(FormatDuration(10), "00:00:10");
    EXPECT_EQ(FormatDuration(3725), "01:02:05");
    EXPECT_EQ(FormatDuration(86399), "23:59:59");
    EXPECT_EQ(FormatDuration(360000 + 61), "100:01:01"); // hours keep all digits
}

TEST(FormatDurationTest, WholeSecondsTruncateAndRejectNonsense) {
    EXPECT_EQ(WholeSeconds(59.999), 59);
    EXPECT_EQ(WholeSeconds(0.4), 0);
    EXPECT_EQ(WholeSeconds(-3.0), 0);
    EXPECT_EQ(WholeSeconds(std::nan("")), 0);
    EXPECT_EQ(WholeSeconds(std::numeric_limits<double>::infinity()), 0);
    EXPECT_GT(WholeSeconds(1e300), 0);
}

struct SizeCase {
    int64_t kb;
    int width;
    const char* text;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.kb << " KB";
}

class SizeEstimateTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeEstimateTest, WidthAndText) {
    EXPECT_EQ(SizeBarWidth(GetParam().kb), GetParam().width);
    EXPECT_EQ(SizeText(GetParam().kb, ','), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeEstimateTest,
    ::testing::Values(SizeCase{0, 0, "0,00 Mb"}, SizeCase{46477, 2, "45,39 Mb"},
                      SizeCase{1048576, 65, "1024,00 Mb"}, // exactly 1 GB is still Mb
                      SizeCase{1048577, 65, "1,00 Gb"},
                      SizeCase{4529848, 284, "4,32 Gb"},         // a hair under the DVD mark
                      SizeCase{4529849, 285, "4,32 Gb"},         // at the single-layer mark
                      SizeCase{8283750, 521, "7,90 Gb"},         // at the dual-layer mark
                      SizeCase{9LL * 1048576, 590, "9,00 Gb"},   // 9 GB fills the frame,
                      SizeCase{10LL * 1048576, 590, "10,00 Gb"}, // stops at frame width - 2
                      SizeCase{1LL << 40, 590, "1048576,00 Gb"}));

TEST(SizeEstimateTest, FrameWidthBoundsTheBar) {
    EXPECT_EQ(SizeBarWidth(10LL * 1048576, 400), 398);
    EXPECT_EQ(SizeBarWidth(-5), 0);
    EXPECT_EQ(SizeText(1048577), "1.00 Gb");
}

TEST(MessagesTest, EveryKeyOfTheRunHasItsOwnText) {
    std::set<std::string> texts;
    for (const char* key : {"IDS_1", "IDS_2", "IDS_3", "IDS_4", "IDS_5", "IDS_6", "IDS_7", "IDS_8",
                            "IDS_9", "IDS_10", "IDS_100"}) {
        const std::string text = MessageText(StringTable::MainWindow, key);
        EXPECT_NE(text, key);
        EXPECT_TRUE(texts.insert(text).second) << key;
    }
    EXPECT_EQ(MessageText(StringTable::MainWindow, "IDS_99"), "IDS_99");
    EXPECT_EQ(MessageText(StringTable::ProgressWindow, "IDS_1"), "Stop");
    EXPECT_EQ(MessageText(StringTable::ProgressWindow, "IDS_2"), "Close");
}

TEST(MessagesTest, RefusedFilesQuestionIsComposedOfThreeTexts) {
    Message question = RefusedFilesQuestion();
    EXPECT_EQ(question.kind, MessageKind::Confirmation);
    EXPECT_EQ(question.text, MessageText(StringTable::CommonData, "IDS_4") +
                                 "\n\nWe recommend to try another program. " +
                                 MessageText(StringTable::CommonData, "IDS_2"));
}

} // namespace
} // namespace morvane::converter
