// When a source's streams can go onto the DVD unchanged. Video must be
// MPEG-2 in exactly the title's frame size, rate and shape, within the
// DVD's profile, buffer, rate and group-of-pictures limits; sound must be
// 48 kHz AC-3, MPEG audio (PAL discs) or LPCM within the DVD's limits. Each
// refusal says why, in words a log line can carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "components/videoconverter/dvd_format.h"
#include "components/videoconverter/mpeg2_sequence.h"
#include "platform/errors/result.h"

struct AVCodecParameters;

namespace morvane::videoconverter {

// Video and sound together stay under this (the multiplex needs the rest).
inline constexpr int64_t kDvdMaxVideoPlusAudio = 9800000;

// Whether a video stream with this sequence header can be copied into a
// title of `format`; when it cannot, the failure says why. A title held at
// a constant rate (a disc filled to its size) takes only streams stated at
// or below it.
[[nodiscard]] errors::Status CheckVideoCopy(const Mpeg2Sequence& sequence, const DvdFormat& format,
                                            int64_t audioBitrate);

// What decides whether a sound stream can be copied.
struct SoundStream {
    int codecId = 0; // AVCodecID
    int sampleRate = 0;
    int channels = 0;
    int64_t bitRate = 0; // bit/s as stated
    int bitsPerCodedSample = 0;
};
[[nodiscard]] SoundStream SoundStreamOf(const AVCodecParameters* sound);

// The rate in bit/s the sound stream takes when it is copied into a title
// of `format`; when it cannot be copied, the failure says why.
[[nodiscard]] errors::Result<int64_t> CheckAudioCopy(const SoundStream& sound,
                                                     const DvdFormat& format);

// How the sound of a title whose video is copied is written: copied at its
// own rate, or encoded at the title's (also without sound: silence).
struct SoundPlan {
    bool copied = false;
    int64_t bitrate = 0;                // bit/s as written
    std::optional<std::string> refusal; // why it is encoded, when there is sound
};
[[nodiscard]] SoundPlan PlanSound(const SoundStream* sound, const DvdFormat& format);

// What is known of a source before it is converted: its first sequence
// header (MPEG-2 video), its sound, its size and length.
struct CopySource {
    bool mpeg2Video = false;
    std::optional<Mpeg2Sequence> sequence; // of the first picture that starts a group
    std::optional<SoundStream> sound;      // the sound stream that would be converted
    int64_t fileBytes = 0;
    double seconds = 0.0; // the converted title's length
};

// The most bits per second each stream of a title takes as written, and
// whether it is copied. The route is the one the conversion takes by the
// same rules (`allowCopy` false: everything encoded). A copied video counts
// at its stated peak rate, or less when the file is too small to hold that
// much (the file's bytes over its length, less a copied sound's); an
// encoded stream counts at the title's rate.
struct WrittenRates {
    int64_t video = 0;
    int64_t audio = 0;
    bool videoCopied = false;
    bool audioCopied = false;
};
[[nodiscard]] WrittenRates EstimateWrittenRates(const CopySource& source, const DvdFormat& format,
                                                bool allowCopy);

// Watches a video stream as it is copied, picture by picture.
class CopyWatch {
public:
    CopyWatch(const DvdFormat& format, int64_t audioBitrate);

    // One picture: its coded bytes, whether it starts a group of pictures,
    // and when it is decoded (seconds). A failure saying which rule it
    // breaks, when it breaks one.
    [[nodiscard]] errors::Status Picture(const uint8_t* data, std::size_t size, bool startsGroup,
                                         double seconds);

private:
    int gopLimit_;
    int64_t rateLimit_;
    int run_ = 0;
    std::deque<std::pair<double, int64_t>> window_; // pictures of the last second
    int64_t windowBytes_ = 0;
};

} // namespace morvane::videoconverter
