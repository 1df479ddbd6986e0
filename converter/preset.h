// One preset: the output formats of the DVD as the project takes them.
// Bitrates are in bits per second, the sample rate in Hz.
#pragma once

#include <cstdint>

namespace morvane::converter {

struct TPreset {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    double frameRate = 0.0;
    int32_t videoBitrate = 0;
    int32_t audioBitrate = 0;
    int32_t audioSampleRate = 0;
    int32_t audioChannels = 0;
};

// The frame rate a preset file's "FrameRate" stands for: 2997 is the NTSC
// rate 29.97; every other value is frames per second as written.
inline double FrameRateFromProfile(int32_t value) {
    return value == 2997 ? 29.97 : static_cast<double>(value);
}

} // namespace morvane::converter
