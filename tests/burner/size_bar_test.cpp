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
        TSizeBar bar = ComputeSizeBar(c.bytes, ".");
        EXPECT_EQ(bar.fillWidth, c.width) << c.bytes;
        EXPECT_EQ(bar.text, c.text) << c.bytes;
    }
}

TEST(SizeBarTest, TextUsesTheLocaleDecimalSeparator) {
    EXPECT_EQ(ComputeSizeBar(0, ",").text, "0,00 Mb");
    EXPECT_EQ(ComputeSizeBar(4.37 * 1073741824.0, ",").text, "4,37 Gb");
    EXPECT_EQ(FormatFixed2(1234567.891, "."), "1234567.89");
}

} // namespace
} // namespace morvane::burner
