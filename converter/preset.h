// One preset: the output formats of the DVD as the project takes them.
// Bitrates are in bits per second, the sample rate in Hz.
#pragma once

#include <cstdint>

namespace morvane::converter {

// The picture shape a preset asks for: automatic (4:3 when the picture of
// every title is 4:3 or narrower, else 16:9), or always 4:3 or 16:9.
enum class PresetAspect { Automatic, FourThree, Wide };

struct TPreset {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    double frameRate = 0.0;
    int32_t videoBitrate = 0;
    int32_t audioBitrate = 0;
    int32_t audioSampleRate = 0;
    int32_t audioChannels = 0;
    // A preset that fills a disc: its capacity in megabytes (millions of
    // bytes); the video bitrate is then fitted to the titles' length, with
    // videoBitrate the most it may be. 0: the bitrates are used as given.
    int32_t fitToDiscMB = 0;
    PresetAspect aspect = PresetAspect::Automatic;

    bool FitsToDisc() const { return fitToDiscMB > 0; }
};

// The frame rate a preset file's "FrameRate" stands for: 2997 is the NTSC
// rate 29.97; every other value is frames per second as written.
inline double FrameRateFromProfile(int32_t value) {
    return value == 2997 ? 29.97 : static_cast<double>(value);
}

} // namespace morvane::converter
