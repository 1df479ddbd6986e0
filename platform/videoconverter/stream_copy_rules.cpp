/*
 * Checks a source's MPEG-2 video and its sound against a DVD title's rules so they can be copied
 * without re-encoding. The two refusal functions look at stream headers once, while CopyWatch
 * checks each picture as it passes. The bitrate AudioCopyRefusal writes is what VideoCopyRefusal
 * and CopyWatch take as audioBitrate, so it must be found before either is used. Each returns an
 * empty optional when copying may go on and a sentence otherwise.
 */
#include "platform/videoconverter/stream_copy_rules.h"

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace morvane::videoconverter {
namespace {

constexpr int kAspect4x3 = 2;
constexpr int kAspect16x9 = 3;
constexpr int kRate25 = 3;
constexpr int kRateNtsc = 4;
constexpr int kDvdVbvBits = 1835008; // 224 KiB
constexpr int kChroma420 = 1;
constexpr int64_t kMaxAc3 = 448000;
constexpr int64_t kMaxMpegAudio = 384000;

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

} // namespace

std::optional<std::string> VideoCopyRefusal(const Mpeg2Sequence& s, const DvdFormat& f,
                                            int64_t audioBitrate) {
    if (!s.mpeg2)
        return "MPEG-1 video";
    if (s.width != f.width || s.height != f.height)
        return "the frame size " + Size(s.width, s.height) + " is not the title's " +
               Size(f.width, f.height);
    if (s.frameRateCode != (f.pal ? kRate25 : kRateNtsc))
        return std::string("the frame rate is not ") + (f.pal ? "25" : "29.97") + " per second";
    if (s.aspectCode != (f.widescreen ? kAspect16x9 : kAspect4x3))
        return std::string("the picture shape is not ") + (f.widescreen ? "16:9" : "4:3");
    // profileLevel splits into a top flag bit, three profile bits and four level bits. 0x48 gives
    // profile 4 and level 8 and passes; 0xC8 is refused for its top bit.
    const int profile = (s.profileLevel >> 4) & 0x7;
    const int level = s.profileLevel & 0xF;
    if ((s.profileLevel & 0x80) || (profile != 4 && profile != 5) || (level != 8 && level != 10))
        return "a profile or level above Main Profile at Main Level";
    if (s.chromaFormat != kChroma420)
        return "colours other than 4:2:0";
    if (s.vbvBufferBits > kDvdVbvBits)
        return "a video buffer larger than a DVD player's";
    // 9000000 video with 448000 of sound makes 9448000 and passes. 9500000 with 448000 makes
    // 9948000 and is refused.
    if (s.bitRate + audioBitrate > kDvdMaxVideoPlusAudio)
        return "a stated bitrate of " + std::to_string(s.bitRate / 1000) +
               " kbit/s, too high with the sound";
    // A disc filled to its size holds each title to the rate it was given;
    // a copied stream may only stay below it (its stated rate is its peak).
    if (f.constantRate && s.bitRate > f.videoBitrate)
        return "a stated bitrate of " + std::to_string(s.bitRate / 1000) + " kbit/s, above the " +
               std::to_string(f.videoBitrate / 1000) + " kbit/s that fill the disc";
    return std::nullopt;
}

std::optional<std::string> AudioCopyRefusal(const AVCodecParameters* a, const DvdFormat& f,
                                            int64_t& bitrate) {
    // Set before any check, so it holds the stream's stated rate even when a refusal is returned.
    // LPCM overwrites it below.
    bitrate = a->bit_rate;
    if (a->sample_rate != 48000)
        return "sound at " + std::to_string(a->sample_rate) + " Hz";
    const int channels = a->ch_layout.nb_channels;
    switch (a->codec_id) {
    case AV_CODEC_ID_AC3:
        if (channels < 1 || channels > 6 || bitrate <= 0 || bitrate > kMaxAc3)
            return "AC-3 sound beyond a DVD's channels or rate";
        return std::nullopt;
    case AV_CODEC_ID_MP2:
        // NTSC players need not play MPEG audio.
        if (!f.pal)
            return "MPEG audio on an NTSC disc";
        if (channels < 1 || channels > 2 || bitrate <= 0 || bitrate > kMaxMpegAudio)
            return "MPEG audio beyond a DVD's channels or rate";
        return std::nullopt;
    case AV_CODEC_ID_PCM_DVD:
    case AV_CODEC_ID_PCM_S16BE:
        if (channels < 1 || channels > 2 || a->bits_per_coded_sample > 16)
            return "LPCM sound beyond two channels of 16 bits";
        // The LPCM rate follows from its format rather than the stated one: two channels give
        // 48000 × 16 × 2 = 1536000 bit/s.
        bitrate = int64_t{48000} * 16 * channels;
        return std::nullopt;
    default:
        return "sound that is not AC-3, MPEG audio or LPCM";
    }
}

// Groups may hold at most 15 pictures on PAL and 18 on NTSC. The video's total in any one second
// may use what the sound leaves of kDvdMaxVideoPlusAudio, e.g. 9800000 − 448000 = 9352000 bit/s.
CopyWatch::CopyWatch(const DvdFormat& format, int64_t audioBitrate)
    : gopLimit_(format.pal ? 15 : 18), rateLimit_(kDvdMaxVideoPlusAudio - audioBitrate) {}

std::optional<std::string> CopyWatch::Picture(const uint8_t* data, std::size_t size,
                                              bool startsGroup, double seconds) {
    // A picture that starts a group resets the count, so its own increment below makes it picture
    // 1. On PAL, the 16th picture without a new group is refused. Pictures before the first group
    // start are counted too.
    if (startsGroup) {
        if (!StartsWithSequenceHeader(data, size))
            return "a group of pictures without a sequence header";
        run_ = 0;
    }
    if (++run_ > gopLimit_)
        return "a group of more than " + std::to_string(gopLimit_) + " pictures";
    window_.emplace_back(seconds, static_cast<int64_t>(size));
    windowBytes_ += static_cast<int64_t>(size);
    // Pictures decoded one second or more before this one leave the window, so the sum covers
    // (seconds − 1, seconds]. The current picture is already included when the sum is compared.
    while (!window_.empty() && window_.front().first <= seconds - 1.0) {
        windowBytes_ -= window_.front().second;
        window_.pop_front();
    }
    if (windowBytes_ * 8 > rateLimit_)
        return "a peak video rate of " + std::to_string(windowBytes_ * 8 / 1000) +
               " kbit/s, too high with the sound";
    return std::nullopt;
}

} // namespace morvane::videoconverter
