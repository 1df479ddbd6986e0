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

#include "platform/videoconverter/dvd_format.h"
#include "platform/videoconverter/mpeg2_sequence.h"

struct AVCodecParameters;

namespace morvane::videoconverter {

// Video and sound together stay under this (the multiplex needs the rest).
inline constexpr int64_t kDvdMaxVideoPlusAudio = 9800000;

// Why a video stream with this sequence header cannot be copied into a
// title of `format`; nothing when it can. A title held at a constant rate
// (a disc filled to its size) takes only streams stated at or below it.
[[nodiscard]] std::optional<std::string>
VideoCopyRefusal(const Mpeg2Sequence& sequence, const DvdFormat& format, int64_t audioBitrate);

// Why the sound stream cannot be copied into a title of `format`; nothing
// when it can. `bitrate` receives its rate in bit/s.
[[nodiscard]] std::optional<std::string>
AudioCopyRefusal(const AVCodecParameters* sound, const DvdFormat& format, int64_t& bitrate);

// Watches a video stream as it is copied, picture by picture.
class CopyWatch {
public:
    CopyWatch(const DvdFormat& format, int64_t audioBitrate);

    // One picture: its coded bytes, whether it starts a group of pictures,
    // and when it is decoded (seconds). A reason when it breaks a rule.
    [[nodiscard]] std::optional<std::string> Picture(const uint8_t* data, std::size_t size,
                                                     bool startsGroup, double seconds);

private:
    int gopLimit_;
    int64_t rateLimit_;
    int run_ = 0;
    std::deque<std::pair<double, int64_t>> window_; // pictures of the last second
    int64_t windowBytes_ = 0;
};

} // namespace morvane::videoconverter
