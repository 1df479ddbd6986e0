/*
 * Checks how profile numbers map to the engine's media codes, and which codes count as DVD media.
 * Unlisted profiles and kProfileStdioFile fall back to kMediaUnknown, and pairs such as 0x13/0x14
 * or 0x41/0x42 share one code. A second test checks which profiles are treated as overwritable.
 */
#include <gtest/gtest.h>

#include "components/burnengine/media.h"

namespace morvane::burnengine {
namespace {

struct ProfileCase {
    int profile;
    int media;
    bool dvd;
};

TEST(MediaTest, ProfilesMapToMediaCodes) {
    const ProfileCase cases[] = {
        {0x00, kMediaNone, false},
        {0x08, kMediaCdRom, false},
        {0x09, kMediaCdR, false},
        {0x0a, kMediaCdRw, false},
        {0x10, kMediaDvdRom, true},
        {0x11, kMediaDvdR, true},
        {0x12, kMediaDvdRam, true},
        {0x13, kMediaDvdRw, true},
        {0x14, kMediaDvdRw, true},
        {0x15, kMediaDvdRDualLayer, true},
        {0x16, kMediaDvdRDualLayer, true},
        {0x1a, kMediaDvdPlusRw, true},
        {0x1b, kMediaDvdPlusR, true},
        {0x2b, kMediaDvdPlusRDualLayer, true},
        {0x40, kMediaBdRom, false},
        {0x41, kMediaBdR, false},
        {0x42, kMediaBdR, false},
        {0x43, kMediaBdRe, false},
        {0x02, kMediaUnknown, false},
        {0x2a, kMediaUnknown, false},
        {kProfileStdioFile, kMediaUnknown, false},
    };
    for (const auto& c : cases) {
        // Tags each failure with the profile number, since every case runs in one test.
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(MediaCodeFromProfile(c.profile), c.media);
        EXPECT_EQ(IsDvdMedia(MediaCodeFromProfile(c.profile)), c.dvd);
    }
    // These exact numeric values are pinned, so reordering or renumbering the media enum breaks
    // this test.
    EXPECT_EQ(static_cast<int>(kMediaDvdR), 3);
    EXPECT_EQ(static_cast<int>(kMediaCdRom), 255);
}

TEST(MediaTest, OverwritableProfilesAreTheRandomAccessOnes) {
    // 0x13 is overwritable but 0x14 is not, though both map to kMediaDvdRw, so overwritability
    // follows the profile, not the media code.
    for (int p : {0x12, 0x13, 0x1a, 0x43})
        EXPECT_TRUE(IsOverwritableProfile(p)) << p;
    for (int p : {0x0a, 0x11, 0x14, 0x1b, 0x41, 0x00})
        EXPECT_FALSE(IsOverwritableProfile(p)) << p;
}

} // namespace
} // namespace morvane::burnengine
