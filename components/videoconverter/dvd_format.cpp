/*
 * Turns a requested video and audio setup into a DVD-legal format. It picks PAL or NTSC from the
 * frame rate, snaps the frame size to the nearest allowed size, derives the display and sample
 * aspects, and chooses AC-3 channels and bitrate. The video bitrate is then capped so that video
 * plus audio stay under the multiplex limit.
 */
#include "components/videoconverter/dvd_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace morvane::videoconverter {
namespace {

// Everything a DVD multiplex carries must stay under 10.08 Mbit/s; video plus
// audio are kept under this total so that pack headers still fit.
constexpr int64_t kMaxVideoPlusAudio = 9500000;
constexpr int64_t kMinVideoBitrate = 300000;
constexpr int64_t kDefaultVideoBitrate = 6000000;
constexpr int64_t kDefaultAudioBitrate = 192000;
constexpr int kMinSixChannelBitrate = 384000;

struct FrameSize {
    int width;
    int height;
};

// The frame sizes DVD-Video allows, for 480-line (NTSC) and 576-line (PAL).
constexpr std::array<FrameSize, 4> kNtscSizes{{{720, 480}, {704, 480}, {352, 480}, {352, 240}}};
constexpr std::array<FrameSize, 4> kPalSizes{{{720, 576}, {704, 576}, {352, 576}, {352, 288}}};

// Distance is the squared log ratio, so a size is judged by relative error. For example, 640x480
// on NTSC scores 0.0091 for 704 against 0.0139 for 720, giving 704x480. A zero or negative
// dimension gives the full size.
FrameSize NearestSize(bool pal, int width, int height) {
    const auto& sizes = pal ? kPalSizes : kNtscSizes;
    if (width <= 0 || height <= 0)
        return sizes[0];
    // Compare in the standard's own line count, so that a 576-line request
    // on an NTSC disc still picks the full-height size.
    const double lines = pal ? 576.0 : 480.0;
    const double h = height > static_cast<int>(lines) ? lines : height;
    FrameSize best = sizes[0];
    double bestDistance = INFINITY;
    for (const FrameSize& s : sizes) {
        const double dw = std::log(static_cast<double>(width) / s.width);
        const double dh = std::log(h / s.height);
        const double distance = dw * dw + dh * dh;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

// The sample aspect for 4:3 at 720x480 is 4*480 / 3*720 = 1920/2160, which reduces by 240 to 8/9.
Rational Reduce(int64_t num, int64_t den) {
    const int64_t g = std::gcd(num, den);
    return {static_cast<int>(num / g), static_cast<int>(den / g)};
}

// A value under `kiloBelow` is taken as kilobits: audio 192 becomes 192000 and video 6000 becomes
// 6000000. Zero or less gives the fallback.
int64_t BitsPerSecond(int64_t value, int64_t kiloBelow, int64_t fallback) {
    if (value <= 0)
        return fallback;
    return value < kiloBelow ? value * 1000 : value;
}

} // namespace

// The comparison is strict, so a tie keeps the lower rate: 36000 gives 32000.
int NearestAc3Bitrate(int64_t bitsPerSecond) {
    static constexpr std::array<int, 16> kRates{32000,  40000,  48000,  56000,  64000,  80000,
                                                96000,  112000, 128000, 160000, 192000, 224000,
                                                256000, 320000, 384000, 448000};
    int best = kRates[0];
    for (int rate : kRates)
        if (std::llabs(rate - bitsPerSecond) < std::llabs(best - bitsPerSecond))
            best = rate;
    return best;
}

// Any request other than 1 or 6, or 6 from a source with fewer channels, gives stereo.
int Ac3Channels(int requested, int sourceChannels) {
    if (requested == 1)
        return 1;
    return requested == 6 && sourceChannels >= 6 ? 6 : 2;
}

int Ac3Bitrate(int64_t requested, int channels) {
    const int rate = NearestAc3Bitrate(BitsPerSecond(requested, 1000, kDefaultAudioBitrate));
    // Six-channel sound is raised to at least 384000.
    return channels == 6 ? std::max(rate, kMinSixChannelBitrate) : rate;
}

DvdFormat ResolveDvdFormat(const VideoRequest& video, const AudioRequest& audio,
                           int sourceChannels) {
    DvdFormat f;
    // Any frame rate other than 25 gives NTSC at 30000/1001.
    f.pal = std::fabs(video.frameRate - 25.0) < 1e-9;
    f.frameRate = f.pal ? Rational{25, 1} : Rational{30000, 1001};
    f.gopSize = f.pal ? 15 : 18;

    // The width carries the widescreen flag as a bit, which is masked off before sizing.
    const int requestedWidth = video.width & ~kWidthFlagWidescreen;
    const FrameSize size = NearestSize(f.pal, requestedWidth, video.height);
    f.width = size.width;
    f.height = size.height;
    // DVD-Video allows 16:9 only on full-width (720 or 704) full-height frames.
    const bool fullSize = f.width >= 704 && f.height >= 480;
    f.widescreen = (video.width & kWidthFlagWidescreen) != 0 && fullSize;
    f.displayAspect = f.widescreen ? Rational{16, 9} : Rational{4, 3};
    f.sampleAspect =
        Reduce(int64_t{f.displayAspect.num} * f.height, int64_t{f.displayAspect.den} * f.width);

    f.sampleRate = 48000;
    f.channels = Ac3Channels(audio.channels, sourceChannels);
    f.audioBitrate = Ac3Bitrate(audio.bitrate, f.channels);

    // With 192000 for audio, video may use at most 9308000.
    f.videoMaxRate = kMaxVideoPlusAudio - f.audioBitrate;
    int64_t bitrate = BitsPerSecond(video.bitrate, 20000, kDefaultVideoBitrate);
    if (bitrate > f.videoMaxRate)
        bitrate = f.videoMaxRate;
    if (bitrate < kMinVideoBitrate)
        bitrate = kMinVideoBitrate;
    f.videoBitrate = bitrate;
    f.constantRate = video.format == kVideoFormatDvdMpeg2ConstantRate;
    return f;
}

} // namespace morvane::videoconverter
