// The rules on a sequence header that decide whether a video stream is
// copied: here the rate rules, which depend on the title's rate control.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "components/videoconverter/stream_copy_rules.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace morvane::videoconverter {
namespace {

Mpeg2Sequence NtscWidescreen(int64_t statedRate) {
    Mpeg2Sequence s;
    s.width = 720;
    s.height = 480;
    s.aspectCode = 3;
    s.frameRateCode = 4;
    s.bitRate = statedRate;
    s.vbvBufferBits = 1835008;
    s.mpeg2 = true;
    s.profileLevel = 0x48; // Main Profile at Main Level
    s.chromaFormat = 1;
    return s;
}

struct RateCase {
    const char* name;
    int64_t stated;
    bool constantRate;
    int64_t titleRate;
    const char* refusal; // nullptr: copied
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(CopyRates, FollowTheTitlesRateControl) {
    const RateCase& c = GetParam();
    DvdFormat f;
    f.constantRate = c.constantRate;
    f.videoBitrate = c.titleRate;
    const errors::Status copyable = CheckVideoCopy(NtscWidescreen(c.stated), f, 192000);
    if (!c.refusal)
        EXPECT_TRUE(copyable.Ok()) << copyable.Message();
    else
        EXPECT_EQ(copyable.Ok() ? "copied" : copyable.Message(), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyRates,
    ::testing::Values(
        RateCase{"AnyLegalRateOnAnOrdinaryDisc", 8000000, false, 4000000, nullptr},
        RateCase{"AtTheFittedRate", 4000000, true, 4000000, nullptr},
        RateCase{"BelowTheFittedRate", 3000000, true, 4000000, nullptr},
        RateCase{"AboveTheFittedRate", 8000000, true, 4000000,
                 "a stated bitrate of 8000 kbit/s, above the 4000 kbit/s that fill the disc"},
        RateCase{"TooHighWithTheSound", 9700000, false, 6000000,
                 "a stated bitrate of 9700 kbit/s, too high with the sound"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a title's streams take as written, by the route the same rules
// choose: the source's own rate for a copy (its stated peak, or less when
// the file cannot hold that much), the title's rate for an encoding.
struct WrittenCase {
    const char* name;
    bool allowCopy;
    bool pal;
    bool constantRate;
    int soundCodec; // 0: no sound
    int64_t fileBytes;
    bool videoCopied;
    bool audioCopied;
    int64_t video;
    int64_t audio;
};

void PrintTo(const WrittenCase& c, std::ostream* os) {
    *os << c.name;
}

class WrittenRatesTest : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenRatesTest, FollowTheRoute) {
    const WrittenCase& c = GetParam();
    DvdFormat f;
    f.pal = c.pal;
    f.height = c.pal ? 576 : 480;
    f.constantRate = c.constantRate;
    f.videoBitrate = 4000000;
    f.audioBitrate = 192000;
    CopySource source;
    source.mpeg2Video = true;
    source.sequence = NtscWidescreen(8000000);
    if (c.pal) {
        source.sequence->height = 576;
        source.sequence->frameRateCode = 3;
    }
    if (c.soundCodec != 0) {
        SoundStream sound;
        sound.codecId = c.soundCodec;
        sound.sampleRate = 48000;
        sound.channels = 2;
        sound.bitRate = 224000;
        source.sound = sound;
    }
    source.fileBytes = c.fileBytes;
    source.seconds = 100.0;
    const WrittenRates rates = EstimateWrittenRates(source, f, c.allowCopy);
    EXPECT_EQ(rates.videoCopied, c.videoCopied);
    EXPECT_EQ(rates.audioCopied, c.audioCopied);
    EXPECT_EQ(rates.video, c.video);
    EXPECT_EQ(rates.audio, c.audio);
}

constexpr int kAc3 = AV_CODEC_ID_AC3;
constexpr int kMp2 = AV_CODEC_ID_MP2;
constexpr int kAac = AV_CODEC_ID_AAC;
// A file of 100 s at 6.5 Mbit/s in all.
constexpr int64_t kFile = 6500000 / 8 * 100;

INSTANTIATE_TEST_SUITE_P(
    Table, WrittenRatesTest,
    ::testing::Values(
        // The file holds less than the peak: the most it can hold, less the sound.
        WrittenCase{"CopiedWithItsSound", true, false, false, kAc3, kFile, true, true,
                    6500000 - 224000, 224000},
        WrittenCase{"StatedPeakBelowTheFile", true, false, false, kAc3, 4 * kFile, true, true,
                    8000000, 224000},
        WrittenCase{"SoundEncodedBesideACopy", true, false, false, kAac, kFile, true, false,
                    6500000, 192000},
        WrittenCase{"MpegAudioOnNtscIsEncoded", true, false, false, kMp2, kFile, true, false,
                    6500000, 192000},
        WrittenCase{"MpegAudioOnPalIsCopied", true, true, false, kMp2, kFile, true, true,
                    6500000 - 224000, 224000},
        WrittenCase{"SilenceBesideACopy", true, false, false, 0, kFile, true, false, 6500000,
                    192000},
        WrittenCase{"PeakAboveAFilledDisc", true, false, true, kAc3, kFile, false, false, 4000000,
                    192000},
        WrittenCase{"CopyNotAllowed", false, false, false, kAc3, kFile, false, false, 4000000,
                    192000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::videoconverter
