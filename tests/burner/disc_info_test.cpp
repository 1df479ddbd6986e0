/*
 * Checks that TDiscInfo, built from an integer media code, gives the expected Name and Capacity
 * for each listed code. The table includes codes outside the named range, such as 254 and -1,
 * which give "Unknown Media" with capacity 0, and read-only kinds such as DVD-ROM, BD-ROM and
 * CD-ROM, which also report capacity 0.
 */
#include <gtest/gtest.h>

#include "burner/disc_info.h"

namespace morvane::burner {
namespace {

TEST(TDiscInfoTest, MediaCodesGiveNamesAndNominalCapacities) {
    struct Row {
        int code;
        const char* name;
        double capacity;
    };
    const Row rows[] = {
        {0, "No Media", 0},
        {1, "DVD-ROM", 0},
        {2, "DVD-RAM", 10093173145.6},
        {3, "DVD-R", 4692251770.88},
        {4, "DVD-RW", 4692251770.88},
        {5, "DVD+RW", 4692251770.88},
        {6, "DVD+R", 4692251770.88},
        {7, "DVD-R Dual Layer", 8536247500.8},
        {8, "DVD+R Dual Layer", 8536247500.8},
        {9, "CD-RW", 737148928},
        {10, "CD-R", 737148928},
        {11, "Unknown Media", 0},
        {14, "BD-R (Blu-Ray)", 24996709662.72},
        {15, "BD-RE (Blu-Ray)", 24996709662.72},
        {16, "BD-ROM (Blu-Ray)", 0},
        {254, "Unknown Media", 0},
        {255, "CD-ROM", 0},
        {-1, "Unknown Media", 0},
    };
    for (const auto& row : rows) {
        TDiscInfo info(row.code);
        EXPECT_EQ(info.Name(), row.name) << row.code;
        // EXPECT_NEAR with 0.01 allows for rounding in the fractional capacities, such as
        // 4692251770.88, so each row need not match bit for bit.
        EXPECT_NEAR(info.Capacity(), row.capacity, 0.01) << row.code;
    }
}

} // namespace
} // namespace morvane::burner
