/*
 * Holds the disc rules that decide whether an MPEG-2 source is copied rather than encoded.
 * CheckVideoCopy tests the first sequence header against the title's format and the sound's rate,
 * which PlanSound gets from CheckAudioCopy. EstimateWrittenRates runs both checks ahead of time to
 * foretell the rates that will be written. While copying, CopyWatch checks each picture for group
 * length and for peak rate over the last second.
 */
#include "components/videoconverter/stream_copy_rules.h"

#include <cmath>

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

// Returns the first rule the header breaks, as a reason; an empty status means the video may be
// copied. The bitrate tested is the header's stated peak, not a measured one.
errors::Status CheckVideoCopy(const Mpeg2Sequence& s, const DvdFormat& f, int64_t audioBitrate) {
    if (!s.mpeg2)
        return errors::Fail("MPEG-1 video");
    if (s.width != f.width || s.height != f.height)
        return errors::Fail("the frame size " + Size(s.width, s.height) + " is not the title's " +
                            Size(f.width, f.height));
    if (s.frameRateCode != (f.pal ? kRate25 : kRateNtsc))
        return errors::Fail(std::string("the frame rate is not ") + (f.pal ? "25" : "29.97") +
                            " per second");
    if (s.aspectCode != (f.widescreen ? kAspect16x9 : kAspect4x3))
        return errors::Fail(std::string("the picture shape is not ") +
                            (f.widescreen ? "16:9" : "4:3"));
    // profileLevel packs the profile in bits 4-6 and the level in bits 0-3, and bit 7 refuses
    // outright: 0x48 gives profile 4, level 8 and passes, while 0xC8 fails on bit 7.
    const int profile = (s.profileLevel >> 4) & 0x7;
    const int level = s.profileLevel & 0xF;
    if ((s.profileLevel & 0x80) || (profile != 4 && profile != 5) || (level != 8 && level != 10))
        return errors::Fail("a profile or level above Main Profile at Main Level");
    if (s.chromaFormat != kChroma420)
        return errors::Fail("colours other than 4:2:0");
    if (s.vbvBufferBits > kDvdVbvBits)
        return errors::Fail("a video buffer larger than a DVD player's");
    if (s.bitRate + audioBitrate > kDvdMaxVideoPlusAudio)
        return errors::Fail("a stated bitrate of " + std::to_string(s.bitRate / 1000) +
                            " kbit/s, too high with the sound");
    // A disc filled to its size holds each title to the rate it was given;
    // a copied stream may only stay below it (its stated rate is its peak).
    if (f.constantRate && s.bitRate > f.videoBitrate)
        return errors::Fail("a stated bitrate of " + std::to_string(s.bitRate / 1000) +
                            " kbit/s, above the " + std::to_string(f.videoBitrate / 1000) +
                            " kbit/s that fill the disc");
    return {};
}

SoundStream SoundStreamOf(const AVCodecParameters* a) {
    SoundStream s;
    s.codecId = a->codec_id;
    s.sampleRate = a->sample_rate;
    s.channels = a->ch_layout.nb_channels;
    s.bitRate = a->bit_rate;
    s.bitsPerCodedSample = a->bits_per_coded_sample;
    return s;
}

// Returns the bitrate the copied sound takes, or why it cannot be copied. The sample rate is
// tested before the codec, so 44100 Hz AC-3 is refused for its 44100 Hz.
errors::Result<int64_t> CheckAudioCopy(const SoundStream& a, const DvdFormat& f) {
    const int64_t bitrate = a.bitRate;
    if (a.sampleRate != 48000)
        return errors::Fail("sound at " + std::to_string(a.sampleRate) + " Hz");
    const int channels = a.channels;
    switch (static_cast<AVCodecID>(a.codecId)) {
    case AV_CODEC_ID_AC3:
        if (channels < 1 || channels > 6 || bitrate <= 0 || bitrate > kMaxAc3)
            return errors::Fail("AC-3 sound beyond a DVD's channels or rate");
        return bitrate;
    case AV_CODEC_ID_MP2:
        // NTSC players need not play MPEG audio.
        if (!f.pal)
            return errors::Fail("MPEG audio on an NTSC disc");
        if (channels < 1 || channels > 2 || bitrate <= 0 || bitrate > kMaxMpegAudio)
            return errors::Fail("MPEG audio beyond a DVD's channels or rate");
        return bitrate;
    case AV_CODEC_ID_PCM_DVD:
    case AV_CODEC_ID_PCM_S16BE:
        if (channels < 1 || channels > 2 || a.bitsPerCodedSample > 16)
            return errors::Fail("LPCM sound beyond two channels of 16 bits");
        // LPCM's rate is computed rather than read: two channels give 48000 × 16 × 2 = 1536000
        // bit/s.
        return int64_t{48000} * 16 * channels;
    default:
        return errors::Fail("sound that is not AC-3, MPEG audio or LPCM");
    }
}

// Without a sound stream, or when its copy is refused, the plan keeps the format's encoding
// bitrate; a refusal reason is recorded only when a stream was there.
SoundPlan PlanSound(const SoundStream* sound, const DvdFormat& format) {
    SoundPlan plan;
    plan.bitrate = format.audioBitrate;
    if (!sound)
        return plan;
    const errors::Result<int64_t> rate = CheckAudioCopy(*sound, format);
    if (!rate) {
        plan.refusal = rate.Message();
        return plan;
    }
    plan.copied = true;
    plan.bitrate = *rate;
    return plan;
}

// Falls back to the format's encoding rates when copying is not allowed, when the video lacks
// MPEG-2 with a known header, or when the header fails CheckVideoCopy. The sound plan feeds that
// check, so the combined limit counts the sound that would really be written.
WrittenRates EstimateWrittenRates(const CopySource& source, const DvdFormat& format,
                                  bool allowCopy) {
    WrittenRates rates;
    rates.video = format.videoBitrate;
    rates.audio = format.audioBitrate;
    if (!allowCopy || !source.mpeg2Video || !source.sequence)
        return rates;
    const SoundPlan sound = PlanSound(source.sound ? &*source.sound : nullptr, format);
    if (!CheckVideoCopy(*source.sequence, format, sound.bitrate))
        return rates;
    rates.videoCopied = true;
    rates.audioCopied = sound.copied;
    rates.audio = sound.bitrate;
    rates.video = source.sequence->bitRate;
    // The stated rate is a peak; a file too small for it tells the most
    // the stream can hold on average.
    if (source.seconds > 0.0 && source.fileBytes > 0) {
        // This is the average rate the file can hold: 10000000 bytes over 20 s is 4000000 bit/s,
        // and less 448000 of copied sound leaves 3552000, which replaces a higher stated peak.
        const double held = static_cast<double>(source.fileBytes) * 8.0 / source.seconds -
                            (sound.copied ? static_cast<double>(sound.bitrate) : 0.0);
        if (held > 0.0 && held < static_cast<double>(rates.video))
            rates.video = static_cast<int64_t>(std::ceil(held));
    }
    return rates;
}

// PAL groups may hold 15 pictures and NTSC groups 18; the video's peak budget is whatever the
// disc's combined limit leaves after the sound.
CopyWatch::CopyWatch(const DvdFormat& format, int64_t audioBitrate)
    : gopLimit_(format.pal ? 15 : 18), rateLimit_(kDvdMaxVideoPlusAudio - audioBitrate) {}

errors::Status CopyWatch::Picture(const uint8_t* data, std::size_t size, bool startsGroup,
                                  double seconds) {
    if (startsGroup) {
        if (!StartsWithSequenceHeader(data, size))
            return errors::Fail("a group of pictures without a sequence header");
        run_ = 0;
    }
    if (++run_ > gopLimit_)
        return errors::Fail("a group of more than " + std::to_string(gopLimit_) + " pictures");
    window_.emplace_back(seconds, static_cast<int64_t>(size));
    windowBytes_ += static_cast<int64_t>(size);
    // Keeps only pictures from the last second: entries at or before seconds - 1.0 drop out, so at
    // 2.5 s a picture at 1.5 s leaves and one at 1.6 s stays.
    while (!window_.empty() && window_.front().first <= seconds - 1.0) {
        windowBytes_ -= window_.front().second;
        window_.pop_front();
    }
    // The window's bytes times 8 give bits in the last second, checked against the budget the
    // sound leaves.
    if (windowBytes_ * 8 > rateLimit_)
        return errors::Fail("a peak video rate of " + std::to_string(windowBytes_ * 8 / 1000) +
                            " kbit/s, too high with the sound");
    return {};
}

} // namespace morvane::videoconverter
