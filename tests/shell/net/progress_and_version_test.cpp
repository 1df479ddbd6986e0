/*
 * Table tests for three small helpers: the width and text of a download progress bar, comparison
 * of four-part version strings, and a day count from a time value along with the whole days
 * elapsed between two such counts. Each table row is one worked case, and its inputs are printed
 * on failure.
 */
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "shell/net/day_number.h"
#include "shell/net/download_progress.h"
#include "shell/net/version_text.h"

namespace {

using namespace morvane::shell::net;

TEST(DownloadProgress, FillAndTextFollowTheAnnouncedLength) {
    struct Case {
        int track;
        int64_t received;
        int64_t total;
        std::optional<int> width;
        std::optional<std::string> text;
    };
    // Widths are track × received / total, truncated. For example, 333 × 1023 / 4096 = 83.19 gives
    // 83, and 1023 bytes show as 0 KB. In the 64-bit row, 3 << 32 bytes divided by 1024 is
    // 12582912 KB, and half the track is 166.
    const Case cases[] = {
        {333, 1023, 4096, 83, "0 KB of 4 KB"},
        {333, 2048, 4096, 166, "2 KB of 4 KB"},
        {333, 4096, 4096, 333, "4 KB of 4 KB"},
        // Truncated, not rounded: 1535 bytes are 1 KB, 333 x 2/3 = 222.
        {333, 1535, 2302, 222, "1 KB of 2 KB"},
        {333, 0, 1000, 0, "0 KB of 0 KB"},
        // Lengths beyond 32 bits.
        {333, int64_t{3} << 32, int64_t{6} << 32, 166, "12582912 KB of 25165824 KB"},
        // No announced length: nothing changes.
        {333, 5000, 0, std::nullopt, std::nullopt},
        // More than announced never overfills the track.
        {333, 5000, 4000, 333, "4 KB of 3 KB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressFillWidth(c.track, c.received, c.total), c.width)
            << c.received << "/" << c.total;
        EXPECT_EQ(ProgressText(c.received, c.total), c.text) << c.received << "/" << c.total;
    }
}

TEST(VersionText, ComparesNumbersFromMajorToBuild) {
    struct Case {
        const char* latest;
        const char* current;
        bool newer;
    };
    // Each of the four parts compares as a number, so 10 beats 4, and the first part that differs
    // decides.
    const Case cases[] = {
        {"1.2.3.10", "1.2.3.4", true}, // numbers, not text
        {"1.9.9.9", "2.0.0.0", false},
        {"2.0.0.0", "1.9.9.9", true},
        {"1.0.0.0", "0.0.0.0", true}, // a program without a version
        {"0.0.0.1", "0.0.0.0", true},
        {"0.0.0.0", "0.0.0.0", false},
        {"1.2.3.4", "1.2.3.4", false}, // equal is not newer
        {"1.3.0.0", "1.2.99.99", true},
        {"1.2.4.0", "1.2.3.999", true},
        {" 1.2.3.5\n", "1.2.3.4", true}, // white space around the text
        // Not four numbers: never newer, whichever side.
        {"1.2.3", "0.0.0.0", false},
        {"1.2.3.4.5", "0.0.0.0", false},
        {"1.2.x.4", "0.0.0.0", false},
        {"1..3.4", "0.0.0.0", false},
        {"-1.2.3.4", "0.0.0.0", false},
        {"+1.2.3.4", "0.0.0.0", false},
        {"", "0.0.0.0", false},
        {"99999999999999999999.0.0.0", "0.0.0.0", false}, // does not fit
        {"9.9.9.9", "garbage", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.latest, c.current), c.newer) << c.latest << " vs " << c.current;
}

TEST(DayNumber, CountsDaysSinceTheEndOf1899InLocalTime) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    struct Case {
        int year, month, day, hour;
        double number;
    };
    // Day 25569 is 1970-01-01. The fraction is the hour over 24, so 12:00 adds 0.5 and 18:00 adds
    // 0.75.
    const Case cases[] = {
        {1970, 1, 1, 0, 25569.0},
        {2000, 1, 1, 12, 36526.5},
        {2024, 2, 29, 18, 45351.75},
    };
    for (const auto& c : cases) {
        std::tm when{};
        when.tm_year = c.year - 1900;
        when.tm_mon = c.month - 1;
        when.tm_mday = c.day;
        when.tm_hour = c.hour;
        EXPECT_DOUBLE_EQ(DayNumber(::timegm(&when)), c.number) << c.year;
    }
    // The expected counts match a truncated absolute difference: 45366.99 − 45351 = 15.99 gives
    // 15, and 45366 − 45351.5 = 14.5 gives 14 even though the clock went backwards.
    EXPECT_EQ(ElapsedDays(45351.75, 45351), 0);
    EXPECT_EQ(ElapsedDays(45366.99, 45351), 15);
    EXPECT_EQ(ElapsedDays(45351.5, 45366), 14); // a clock set back counts too
}

} // namespace
