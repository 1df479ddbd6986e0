#include <gtest/gtest.h>

#include "burner/size_bar.h"

namespace morvane::burner {
namespace {

TEST(SizeBarTest, WidthAndTextFollowTheImageSize) {
    struct Case {
        double bytes;
        int width;
        const char* text;
    };
    // The fraction of the full scale is the fill without the cut to pixels.
    const double MiB = 1048576.0, GiB = 1073741824.0;
    const Case cases[] = {
        {0, 0, "0.00 Mb"},
        {1.99 * MiB, 0, "0.00 Mb"}, // under 2 megabytes counts as 0
        {2 * MiB, 0, "2.00 Mb"},
        {700 * MiB, 34, "700.00 Mb"},
        {GiB, 49, "1024.00 Mb"}, // exactly 1 GiB still shows megabytes
        {GiB + 11 * MiB, 50, "1.01 Gb"},
        {4.37 * GiB, 218, "4.37 Gb"}, // one single-layer DVD reaches the DVD mark
        {7.95 * GiB, 396, "7.95 Gb"},
        {20 * GiB, 479, "20.00 Gb"}, // never beyond the outline
    };
    for (const auto& c : cases) {
        SizeBar bar = ComputeSizeBar(c.bytes, ".");
        EXPECT_EQ(bar.fillWidth, c.width) << c.bytes;
        EXPECT_EQ(bar.text, c.text) << c.bytes;
        EXPECT_GE(bar.fillFraction * kSizeFullScale, c.width) << c.bytes;
        EXPECT_LT(bar.fillFraction * kSizeFullScale, c.width + 1) << c.bytes;
    }
}

TEST(SizeBarTest, FractionsPlaceTheMarksAndTheFillOnAnyScale) {
    const double GiB = 1073741824.0;
    EXPECT_DOUBLE_EQ(ComputeSizeBar(0, ".").fillFraction, 0.0);
    // One single-layer DVD reaches the single-layer mark, one dual-layer DVD
    // (7.95 GiB) all but reaches the dual-layer mark, and the fill stops at
    // the end of the scale.
    EXPECT_NEAR(ComputeSizeBar(4.37 * GiB, ".").fillFraction, kSingleLayerMarkFraction, 1e-9);
    EXPECT_NEAR(ComputeSizeBar(7.95 * GiB, ".").fillFraction, kDualLayerMarkFraction, 0.003);
    EXPECT_DOUBLE_EQ(ComputeSizeBar(20 * GiB, ".").fillFraction, 1.0);
    EXPECT_DOUBLE_EQ(kSingleLayerMarkFraction, 218.0 / 479.0);
    EXPECT_DOUBLE_EQ(kDualLayerMarkFraction, 397.0 / 479.0);
}

TEST(SizeBarTest, TextUsesTheLocaleDecimalSeparator) {
    EXPECT_EQ(ComputeSizeBar(0, ",").text, "0,00 Mb");
    EXPECT_EQ(ComputeSizeBar(4.37 * 1073741824.0, ",").text, "4,37 Gb");
    EXPECT_EQ(FormatFixed2(1234567.891, "."), "1234567.89");
}

} // namespace
} // namespace morvane::burner
