// Bringing requested output formats into DVD range, and fitting the picture.
#include <gtest/gtest.h>

#include "components/videoconverter/dvd_format.h"
#include "components/videoconverter/picture_fit.h"

namespace morvane::videoconverter {
namespace {

// Builds a request the way the component's callers pass one, with the widescreen choice carried as
// a flag bit in the width. Wide is the default, so the size tests, which must not depend on the
// aspect, pass false.
VideoRequest Video(int width, int height, double rate, int bitrate, bool wide = true) {
    VideoRequest v;
    v.width = width | (wide ? kWidthFlagWidescreen : 0);
    v.height = height;
    v.frameRate = rate;
    v.bitrate = bitrate;
    return v;
}

// An audio request at 48 kHz, unless a test gives another rate.
AudioRequest Audio(int bitrate, int channels, int rate = 48000) {
    AudioRequest a;
    a.bitrate = bitrate;
    a.channels = channels;
    a.sampleRate = rate;
    return a;
}

// One row of the size table: the requested width, height and rate, and the size and TV system
// expected back.
struct SizeCase {
    int width, height;
    double rate;
    int expectWidth, expectHeight;
    bool pal;
};

class FrameSizes : public ::testing::TestWithParam<SizeCase> {};

// Every row uses 6 Mbit/s, stereo and no widescreen bit, so only the size and the rate vary.
TEST_P(FrameSizes, BecomeTheNearestLegalSize) {
    const SizeCase& c = GetParam();
    const DvdFormat f =
        ResolveDvdFormat(Video(c.width, c.height, c.rate, 6000000, false), Audio(192000, 2), 2);
    EXPECT_EQ(f.width, c.expectWidth);
    EXPECT_EQ(f.height, c.expectHeight);
    EXPECT_EQ(f.pal, c.pal);
}

// Legal sizes pass through; other sizes move to the nearest legal one. 1920x1080 falls to 720x480,
// 640x480 to 704x480, 320x240 to 352x240, and 0x0 to 720x480. The rate picks the system: 720x576
// at 29.97 becomes 720x480, and 720x480 at 25 becomes 720x576.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameSizes,
    ::testing::Values(
        SizeCase{720, 480, 29.97, 720, 480, false}, SizeCase{720, 576, 25.0, 720, 576, true},
        SizeCase{704, 480, 29.97, 704, 480, false}, SizeCase{352, 240, 29.97, 352, 240, false},
        SizeCase{352, 288, 25.0, 352, 288, true}, SizeCase{352, 576, 25.0, 352, 576, true},
        SizeCase{1920, 1080, 29.97, 720, 480, false}, SizeCase{640, 480, 29.97, 704, 480, false},
        SizeCase{720, 576, 29.97, 720, 480, false}, // NTSC rate wins over 576 lines
        SizeCase{720, 480, 25.0, 720, 576, true}, SizeCase{0, 0, 23.976, 720, 480, false},
        SizeCase{320, 240, 30.0, 352, 240, false}));

// PAL needs exactly 25.0. 25.000001, 50 and 0 all count as NTSC and take the rate 30000/1001 and
// groups of 18 pictures; PAL groups hold 15.
TEST(DvdFormat, OnlyExactlyTwentyFiveIsPal) {
    EXPECT_TRUE(ResolveDvdFormat(Video(720, 576, 25.0, 6000000), Audio(192000, 2), 2).pal);
    for (double rate : {29.97, 30000.0 / 1001.0, 24.0, 23.976, 50.0, 25.000001, 0.0, 2398.0}) {
        const DvdFormat f = ResolveDvdFormat(Video(720, 480, rate, 6000000), Audio(192000, 2), 2);
        EXPECT_FALSE(f.pal) << rate;
        EXPECT_EQ(f.frameRate, (Rational{30000, 1001})) << rate;
        EXPECT_EQ(f.gopSize, 18);
    }
    EXPECT_EQ(ResolveDvdFormat(Video(720, 576, 25.0, 6000000), Audio(192000, 2), 2).gopSize, 15);
}

// The display shape is written as a pixel shape. 720 x 32/27 = 853.3 over 480 gives 16:9, and 720
// x 8/9 = 640 over 480 gives 4:3. For PAL, 720 x 64/45 = 1024 over 576 gives 16:9, and 704 x 10/11
// = 640 over 480 gives 4:3.
TEST(DvdFormat, WidthFlagChoosesTheDisplayAspectWrittenAsPixelShape) {
    const DvdFormat wide =
        ResolveDvdFormat(Video(720, 480, 29.97, 6000000, true), Audio(192000, 2), 2);
    EXPECT_TRUE(wide.widescreen);
    EXPECT_EQ(wide.sampleAspect, (Rational{32, 27}));
    const DvdFormat narrow =
        ResolveDvdFormat(Video(720, 480, 29.97, 6000000, false), Audio(192000, 2), 2);
    EXPECT_FALSE(narrow.widescreen);
    EXPECT_EQ(narrow.sampleAspect, (Rational{8, 9}));
    const DvdFormat pal =
        ResolveDvdFormat(Video(720, 576, 25.0, 6000000, true), Audio(192000, 2), 2);
    EXPECT_EQ(pal.sampleAspect, (Rational{64, 45}));
    const DvdFormat narrow704 =
        ResolveDvdFormat(Video(704, 480, 29.97, 6000000, false), Audio(192000, 2), 2);
    EXPECT_EQ(narrow704.sampleAspect, (Rational{10, 11}));
    // DVD-Video has no 16:9 at 352 pixels wide: such a frame is written 4:3.
    EXPECT_FALSE(
        ResolveDvdFormat(Video(352, 240, 29.97, 6000000, true), Audio(192000, 2), 2).widescreen);
}

// A small bitrate is read in kbit/s, so 6000 becomes 6000000, and 0 takes 6000000. For every
// request and audio rate tried, video plus audio stays under 9800000 bit/s, the video stays within
// its peak rate, and the buffer size never changes.
TEST(DvdFormat, BitratesReadSmallValuesAsKilobitsAndStayUnderTheDiscLimit) {
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(192, 2), 2).videoBitrate,
              6000000);
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000000), Audio(192000, 2), 2).videoBitrate,
              6000000);
    for (int asked : {9800, 9800000, 15000000, 19999}) {
        for (int audioRate : {128000, 192000, 448000}) {
            const DvdFormat f =
                ResolveDvdFormat(Video(720, 480, 29.97, asked), Audio(audioRate, 2), 2);
            EXPECT_LT(f.videoBitrate + f.audioBitrate, 9800000) << asked << " " << audioRate;
            EXPECT_LE(f.videoBitrate, f.videoMaxRate);
            EXPECT_EQ(f.vbvBufferBits, 1835008);
        }
    }
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 0), Audio(0, 2), 2).videoBitrate, 6000000);
}

// Picks the nearest legal AC-3 rate. 130000 is 2000 from 128000, and 150000 is 10000 from 160000
// but 22000 from 128000. Anything higher is capped at 448000, 1 rises to 32000, the lowest, and
// 224 is read in kbit/s.
TEST(DvdFormat, Ac3BitrateIsTheNearestLegalRateUpTo448k) {
    EXPECT_EQ(NearestAc3Bitrate(128000), 128000);
    EXPECT_EQ(NearestAc3Bitrate(130000), 128000);
    EXPECT_EQ(NearestAc3Bitrate(150000), 160000);
    EXPECT_EQ(NearestAc3Bitrate(640000), 448000);
    EXPECT_EQ(NearestAc3Bitrate(1), 32000);
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(224, 2), 2).audioBitrate,
              224000);
}

// Five full channels get at least 384 kbit/s; what the disc size estimate
// counts is the same functions' answer.
TEST(DvdFormat, SixChannelsGetAtLeast384kAndAtMost448k) {
    // requested and channels go into Ac3Bitrate; written is the rate expected back.
    struct Case {
        int64_t requested;
        int channels;
        int written;
    };
    // With six channels, a rate below 384000 rises to it, a rate above 448000 falls to it, 384
    // means 384000 and 0 gives 384000. In stereo, 0 gives 192000 and 200000 goes to the nearer
    // 192000; mono keeps 128000.
    for (const Case& c : {Case{192000, 6, 384000}, Case{448000, 6, 448000}, Case{640000, 6, 448000},
                          Case{384, 6, 384000}, Case{0, 6, 384000}, Case{192000, 2, 192000},
                          Case{0, 2, 192000}, Case{200000, 2, 192000}, Case{128000, 1, 128000}})
        EXPECT_EQ(Ac3Bitrate(c.requested, c.channels), c.written)
            << c.requested << " with " << c.channels << " channels";
    // With six channels and 9800000 asked, the audio takes 384000 and the video 9116000, so the
    // pair totals 9500000.
    const DvdFormat six = ResolveDvdFormat(Video(720, 480, 29.97, 9800000), Audio(192000, 6), 6);
    EXPECT_EQ(six.audioBitrate, 384000);
    EXPECT_EQ(six.videoBitrate + six.audioBitrate, 9500000); // the room left for the video
    // Six asked for, a stereo source: stereo at the asked rate.
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(192000, 6), 2).audioBitrate,
              192000);
    // Ac3Channels takes the asked count and the source's count. With a stereo source the rate
    // stays 192000; with eight source channels, the six-channel floor of 384000 applies.
    EXPECT_EQ(Ac3Bitrate(192000, Ac3Channels(6, 2)), 192000);
    EXPECT_EQ(Ac3Bitrate(192000, Ac3Channels(6, 8)), 384000);
}

// The output is always 48 kHz, even from a 44.1 kHz request, and a mono request stays mono. Six
// channels come out only when six are asked (Audio's second argument) and the source has six (the
// last argument); four asked with six present gives stereo.
TEST(DvdFormat, AudioIs48kHzAndSixChannelsOnlyWhenAskedAndPresent) {
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(192000, 2, 44100), 2).sampleRate,
              48000);
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(192000, 1), 2).channels, 1);
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(192000, 2), 6).channels, 2);
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(448000, 6), 6).channels, 6);
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(448000, 6), 2).channels, 2);
    EXPECT_EQ(ResolveDvdFormat(Video(720, 480, 29.97, 6000), Audio(448000, 4), 6).channels, 2);
}

// The picture keeps its shape inside the frame's display shape, and the spare area is split
// evenly. A 16:9 picture in a 4:3 frame is 720x360 with (480 - 360) / 2 = 60 lines above. A 4:3
// picture in 16:9 is 540x480 with x = (720 - 540) / 2 = 90.
TEST(PictureFit, KeepsTheShapeAndCentresInBlack) {
    const DvdFormat wide = ResolveDvdFormat(Video(720, 480, 29.97, 6000, true), Audio(192, 2), 2);
    const DvdFormat narrow =
        ResolveDvdFormat(Video(720, 480, 29.97, 6000, false), Audio(192, 2), 2);
    // 16:9 source on a 16:9 frame fills it.
    PictureFit f = FitPicture(16.0 / 9.0, wide);
    EXPECT_EQ(f.width, 720);
    EXPECT_EQ(f.height, 480);
    // 16:9 source on a 4:3 frame: letterbox, three quarters of the height.
    f = FitPicture(16.0 / 9.0, narrow);
    EXPECT_EQ(f.width, 720);
    EXPECT_EQ(f.height, 360);
    EXPECT_EQ(f.y, 60);
    // 4:3 source on a 16:9 frame: pillarbox.
    f = FitPicture(4.0 / 3.0, wide);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(f.width, 540);
    EXPECT_EQ(f.x, 90);
    // A portrait phone clip (9:16) stands in the middle of a 16:9 frame.
    f = FitPicture(9.0 / 16.0, wide);
    EXPECT_EQ(f.height, 480);
    // The width stays even, about 720 x (9/16) / (16/9) = 227.8 pixels. x is half the margin
    // rounded down to even: a width of 228 gives (492 / 4) x 2 = 246.
    EXPECT_EQ(f.width % 2, 0);
    EXPECT_NEAR(f.width, 720 * (9.0 / 16.0) / (16.0 / 9.0), 2);
    EXPECT_EQ(f.x, (720 - f.width) / 4 * 2);
}

// A 1280x720 clip turned a quarter turn stands upright, so the chain rotates it, converts the HD
// colours to the SD space and pads it into a 720x480 frame. It also marks the 32/27 pixel shape
// and sets the NTSC rate.
TEST(PictureFit, FilterChainTurnsScalesPadsAndWritesTheAspect) {
    const DvdFormat wide = ResolveDvdFormat(Video(720, 480, 29.97, 6000, true), Audio(192, 2), 2);
    VideoSourceFacts phone;
    phone.width = 1280;
    phone.height = 720;
    phone.rotation = 90;
    phone.hdColours = true;
    phone.frameRate = 30.0;
    const std::string chain = VideoFilterChain(phone, wide);
    EXPECT_NE(chain.find("transpose=clock"), std::string::npos) << chain;
    EXPECT_NE(chain.find("colorspace=ispace=bt709:space=bt470bg"), std::string::npos) << chain;
    EXPECT_NE(chain.find("pad=w=720:h=480"), std::string::npos) << chain;
    EXPECT_NE(chain.find("setsar=sar=32/27"), std::string::npos) << chain;
    EXPECT_NE(chain.find("fps=fps=30000/1001"), std::string::npos) << chain;
    // A faster source drops frames before they are scaled.
    VideoSourceFacts fast;
    fast.width = 1920;
    fast.height = 1080;
    fast.frameRate = 59.94;
    const std::string dropping = VideoFilterChain(fast, wide);
    EXPECT_LT(dropping.find("fps="), dropping.find("scale="));
    // A 16:9 source on a 16:9 frame fills it, so no pad filter appears.
    EXPECT_EQ(dropping.find("pad="), std::string::npos);
}

} // namespace
} // namespace morvane::videoconverter
