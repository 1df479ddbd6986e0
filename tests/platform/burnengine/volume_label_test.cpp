/*
 * Tests VolumeLabelFromTitle, which turns a title into a disc label. Letters are uppercased, and
 * each run of other characters becomes one underscore with none at either end. Non-ASCII bytes
 * count as other characters. An empty result becomes DVD_VIDEO, and the label is cut to the length
 * limit. For example, "a234567890123456789012345678901 x" is cut after 31 characters and an
 * underscore, and the trailing underscore then goes. The second test feeds every byte from 1 to
 * 255 and checks the length and the allowed characters.
 */
#include <gtest/gtest.h>

#include "platform/burnengine/volume_label.h"

namespace morvane::burnengine {
namespace {

TEST(VolumeLabelTest, TitlesBecomeValidLabels) {
    const std::pair<const char*, const char*> cases[] = {
        {"HOLIDAY", "HOLIDAY"},
        {"My Holiday 2024!", "MY_HOLIDAY_2024"},
        {"  summer -- trip  ", "SUMMER_TRIP"},
        {"snake_case_title", "SNAKE_CASE_TITLE"},
        {"Café ☕ Noël", "CAF_NO_L"},
        {"", "DVD_VIDEO"},
        {"!!!", "DVD_VIDEO"},
        {"--V", "V"}, // never starts like an option
        {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
        {"a234567890123456789012345678901 x", "A234567890123456789012345678901"},
    };
    for (const auto& [title, label] : cases)
        EXPECT_EQ(VolumeLabelFromTitle(title), label) << title;
}

TEST(VolumeLabelTest, LabelsHoldOnlyTheAllowedCharacters) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    std::string label = VolumeLabelFromTitle(all);
    EXPECT_LE(label.size(), kMaxVolumeLabel);
    EXPECT_EQ(label.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos);
}

} // namespace
} // namespace morvane::burnengine
