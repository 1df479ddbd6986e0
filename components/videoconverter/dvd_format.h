// What the caller asks for and the DVD-Video format that is actually written.
// Requests are brought into DVD range rather than refused.
#pragma once

#include <cstdint>

namespace morvane::videoconverter {

// The caller's fixed value for DVD MPEG-2 video, and the width flag that asks
// for a 16:9 picture (without it the picture is 4:3).
inline constexpr int32_t kVideoFormatDvdMpeg2 = 12;
// The same at a constant rate: the video bitrate is held from second to
// second (padded where the picture needs fewer bits), so the file's size
// follows from its length. For discs filled to a given size.
inline constexpr int32_t kVideoFormatDvdMpeg2ConstantRate = 13;
inline constexpr int32_t kWidthFlagWidescreen = 1 << 30;
// The caller's fixed value for AC-3 audio.
inline constexpr int32_t kAudioFormatAc3 = 2;

struct VideoRequest {
    int32_t format = kVideoFormatDvdMpeg2;
    int32_t width = 720 | kWidthFlagWidescreen; // may carry kWidthFlagWidescreen
    int32_t height = 480;
    double frameRate = 30000.0 / 1001.0;
    int32_t bitrate = 6000000; // bit/s, or kbit/s when below 20000
};

struct AudioRequest {
    int32_t format = kAudioFormatAc3;
    int32_t bitrate = 192000; // bit/s, or kbit/s when below 1000
    int32_t sampleRate = 48000;
    int32_t channels = 2;
};

struct Rational {
    int num = 0;
    int den = 1;
    friend bool operator==(const Rational&, const Rational&) = default;
};

// The resolved output: every field is legal for DVD-Video.
struct DvdFormat {
    bool pal = false;
    int width = 720;
    int height = 480;
    Rational frameRate{30000, 1001};
    bool widescreen = true;
    Rational displayAspect{16, 9};
    Rational sampleAspect{32, 27}; // pixel shape that gives displayAspect at width × height
    int gopSize = 18;
    bool constantRate = false; // videoBitrate held as the least and the most
    int64_t videoBitrate = 6000000;
    int64_t videoMaxRate = 9052000;
    int vbvBufferBits = 1835008;
    int64_t muxRate = 10080000;
    int audioBitrate = 192000;
    int sampleRate = 48000;
    int channels = 2;
};

// Brings a request into DVD range. `sourceChannels` is the channel count of
// the source's audio (0 when it has none): six output channels are written
// only when six are asked for and the source has at least six.
[[nodiscard]] DvdFormat ResolveDvdFormat(const VideoRequest& video, const AudioRequest& audio,
                                         int sourceChannels);

// Legal AC-3 bitrate nearest to `BitsPerSecond`, at most 448 kbit/s.
[[nodiscard]] int NearestAc3Bitrate(int64_t bitsPerSecond);

// The channels written when `requested` are asked for and the source has
// `sourceChannels` (0 without sound): one for one, six only when six are
// asked for and the source has at least six, otherwise two.
[[nodiscard]] int Ac3Channels(int requested, int sourceChannels);

// The AC-3 bitrate written for `requested` (bit/s, or kbit/s when below
// 1000; 0 or less: the default) with `channels` output channels: the
// nearest legal rate, and for six channels at least 384 kbit/s, since
// five full channels at a stereo rate sound poor.
[[nodiscard]] int Ac3Bitrate(int64_t requested, int channels);

} // namespace morvane::videoconverter
