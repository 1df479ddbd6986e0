/*
 * Tests the converter's text helpers. Durations are formatted as hours, minutes and seconds, and
 * floating-point seconds are cut down to whole ones. A size estimate in kilobytes becomes a bar
 * width, a bar fraction and a text, and is checked against which disc it fits. The table of
 * translatable texts is tested with its translator hook, along with placeholder filling and a
 * confirmation question composed from three texts. The size and disc cases run as parameterized
 * suites whose rows sit right on the thresholds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "converter/duration_text.h"
#include "converter/size_estimate.h"
#include "converter/texts.h"

namespace morvane::converter {
namespace {

TEST(FormatDurationTest, Parts) {
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(9), "00:00:09");
    EXPECT_EQ(FormatDuration(10), "00:00:10");
    EXPECT_EQ(FormatDuration(3725), "01:02:05");
    EXPECT_EQ(FormatDuration(86399), "23:59:59");
    // 360061 seconds is 100 hours (360000) plus 61 seconds, which is one minute and one second.
    EXPECT_EQ(FormatDuration(360000 + 61), "100:01:01"); // hours keep all digits
}

// WholeSeconds truncates toward zero and maps negatives, NaN and infinity to 0, while a huge
// finite value still gives a positive count.
TEST(FormatDurationTest, WholeSecondsTruncateAndRejectNonsense) {
    EXPECT_EQ(WholeSeconds(59.999), 59);
    EXPECT_EQ(WholeSeconds(0.4), 0);
    EXPECT_EQ(WholeSeconds(-3.0), 0);
    EXPECT_EQ(WholeSeconds(std::nan("")), 0);
    EXPECT_EQ(WholeSeconds(std::numeric_limits<double>::infinity()), 0);
    EXPECT_GT(WholeSeconds(1e300), 0);
}

// One size case: the estimate in kilobytes, the expected bar width in pixels and the expected text
// with a comma as decimal separator.
struct SizeCase {
    int64_t kb;
    int width;
    const char* text;
};

// Names each case by its kilobytes in gtest failure output.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.kb << " KB";
}

class SizeEstimateTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeEstimateTest, WidthAndText) {
    EXPECT_EQ(SizeBarWidth(GetParam().kb), GetParam().width);
    EXPECT_EQ(SizeText(GetParam().kb, ','), GetParam().text);
}

// Texts divide kilobytes by 1024 for Mb, for example 46477 / 1024 = 45.39, and switch to Gb above
// 1048576 KB, for example 4529848 / 1048576 = 4.32. Widths climb to 285 at the single-layer mark
// and 521 at the dual-layer mark, and stop at 590.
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

TEST(SizeEstimateTest, FractionOfTheWholeBar) {
    EXPECT_EQ(SizeBarFraction(0), 0.0);
    EXPECT_EQ(SizeBarFraction(-7), 0.0);
    // kSingleLayerFraction is the share of the whole bar that 4529848 KB takes.
    EXPECT_NEAR(SizeBarFraction(4529848), kSingleLayerFraction, 1e-6);
    EXPECT_NEAR(SizeBarFraction(8283750) * kSizeBarFullWidth, 521.0, 0.5);
    // At 9 GB the fraction reaches exactly 1.0, and the width cases above show it stays capped
    // beyond that.
    EXPECT_EQ(SizeBarFraction(9LL * 1048576), 1.0);
    // The fraction and the pixel width tell the same.
    for (int64_t kb : {46477LL, 1048577LL, 3000000LL})
        EXPECT_EQ(static_cast<int>(SizeBarFraction(kb) * kSizeBarFullWidth + 1e-9),
                  SizeBarWidth(kb))
            << kb;
}

struct FitCase {
    int64_t kb;
    DiscFit fit;
};

class DiscFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(DiscFitTest, EstimateAgainstTheDiscs) {
    EXPECT_EQ(FitOnDisc(GetParam().kb), GetParam().fit) << GetParam().kb;
}

// Up to 4529848 KB fits a single-layer disc, up to 8283750 KB only a dual-layer one, and anything
// more is too big.
INSTANTIATE_TEST_SUITE_P(Cases, DiscFitTest,
                         ::testing::Values(FitCase{0, DiscFit::SingleLayer},
                                           FitCase{4529848, DiscFit::SingleLayer},
                                           FitCase{4529849, DiscFit::DualLayerOnly},
                                           FitCase{8283750, DiscFit::DualLayerOnly},
                                           FitCase{8283751, DiscFit::TooBig},
                                           FitCase{43830000, DiscFit::TooBig})); // 41.8 GB

TEST(SizeEstimateTest, FrameWidthBoundsTheBar) {
    // With a frame 400 wide the bar stops at 398. With no separator argument SizeText uses a
    // point, so the same 1048577 KB reads "1.00 Gb".
    EXPECT_EQ(SizeBarWidth(10LL * 1048576, 400), 398);
    EXPECT_EQ(SizeBarWidth(-5), 0);
    EXPECT_EQ(SizeText(1048577), "1.00 Gb");
}

// Every text of the table has English of its own, and no two texts share
// their window and key.
TEST(TextsTest, EveryTextIsNamedOnceWithItsOwnEnglish) {
    // Set inserts return false on a duplicate, which is how a repeated window/key pair or a
    // repeated English text fails.
    std::set<std::string> places;
    std::set<std::string> english;
    for (const shell::TextId& id : texts::All()) {
        SCOPED_TRACE(std::string(id.window) + "/" + std::string(id.key));
        EXPECT_EQ(id.application, "Ambrel");
        EXPECT_TRUE(places.insert(std::string(id.window) + "/" + std::string(id.key)).second);
        EXPECT_FALSE(id.english.empty());
        EXPECT_TRUE(english.insert(std::string(id.english)).second);
        // No translator is set in this test, so each text comes back as its English.
        EXPECT_EQ(shell::Text(id), id.english); // no translation installed
    }
    EXPECT_EQ(shell::Text(texts::kStop), "Stop");
    EXPECT_EQ(shell::Text(texts::kClose), "Close");
}

// A translation installed for the process answers instead of the English.
TEST(TextsTest, TranslatorAnswersFirst) {
    // This translator answers only for the Stop text; for any other text it returns nothing, so
    // Text falls back to the English.
    struct German final : shell::Translator {
        std::optional<std::string> Find(std::string_view application, std::string_view window,
                                        std::string_view key) const override {
            if (application == texts::kStop.application && window == texts::kStop.window &&
                key == texts::kStop.key)
                return "Anhalten";
            return std::nullopt;
        }
    } german;
    // The translator is process-wide, so it is reset to nullptr at the end to keep later tests on
    // English.
    shell::SetTranslator(&german);
    EXPECT_EQ(shell::Text(texts::kStop), "Anhalten");
    EXPECT_EQ(shell::Text(texts::kClose), "Close");
    shell::SetTranslator(nullptr);
}

TEST(TextsTest, FillPutsValuesInOrder) {
    // A placeholder may repeat; %3 with only one value stays as written, and a % not followed by a
    // value number is left alone.
    EXPECT_EQ(texts::Fill("%1 of %2, %1", {"a", "b"}), "a of b, a");
    EXPECT_EQ(texts::Fill("100% sure %3", {"x"}), "100% sure %3"); // no such value: kept
    EXPECT_EQ(texts::Fill(shell::Text(texts::kTooManyTitles), {"99"}),
              "A DVD holds at most 99 titles; this file was not added.");
}

TEST(TextsTest, RefusedFilesQuestionIsComposedOfThreeTexts) {
    // The question is a Yes/No confirmation identified by its first text, whose body joins the
    // three parts with a blank line before the fixed sentence.
    const shell::Message question = texts::RefusedFilesQuestion();
    EXPECT_EQ(question.kind, shell::MessageKind::Confirmation);
    EXPECT_EQ(question.buttons, shell::MessageButton::Yes | shell::MessageButton::No);
    EXPECT_TRUE(question.Is(texts::kSomeFilesRefused));
    EXPECT_EQ(question.text, shell::Text(texts::kSomeFilesRefused) +
                                 "\n\nWe recommend to try another program. " +
                                 shell::Text(texts::kVisitItsPage));
}

} // namespace
} // namespace morvane::converter
