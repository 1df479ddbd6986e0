// Sound of every channel layout FFmpeg names, each channel a full-scale tone
// of its own frequency, through the converter and back through FFmpeg's
// decoder: a mix into fewer channels never reaches full scale, and every
// tone is heard in the channels it belongs to and nowhere else.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <thread>

#include "components/videoconverter/transcoder.h"
#include "media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace morvane::videoconverter {
namespace {

using namespace std::chrono_literals;
using testing::FreshFolder;
using testing::Generated;
using testing::RunTool;
namespace fs = std::filesystem;

constexpr int kRate = 48000;

struct ChannelTone {
    int hz;
    std::vector<int> heardIn; // output channels (in the decoder's order)
};

struct SoundCase {
    const char* name;
    const char* layout; // FFmpeg's name of the source's layout
    int requestedChannels;
    int outputChannels;
    std::vector<ChannelTone> tones; // one per source channel, in the layout's order
    // Several channels are added into one. Channels passed through keep
    // their level: a full-scale tone comes back from AC-3 a few hundredths
    // of a decibel above full scale, as it would from any AC-3 encoder.
    bool mixed = true;
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

// 2 s of a pattern and, on each channel, a sine of amplitude 1 (full scale).
std::string ToneSource(const SoundCase& c) {
    std::string expression;
    for (const ChannelTone& t : c.tones)
        expression += (expression.empty() ? "" : "|") + std::string("sin(2*PI*") +
                      std::to_string(t.hz) + "*t)";
    std::string file = std::string("tones_") + c.name + ".mov";
    return Generated(file, {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                            "aevalsrc=" + expression + ":s=48000:d=2:c=" + c.layout, "-c:v",
                            "mpeg4", "-c:a", "pcm_s16le"});
}

Transcoder::Progress Convert(const std::string& input, const std::string& output, int channels) {
    Transcoder t;
    EXPECT_TRUE(t.Open(input)) << t.Refusal();
    VideoRequest video;
    video.height = 576;
    video.frameRate = 25.0;
    AudioRequest audio;
    audio.channels = channels;
    t.SetVideoFormat(video);
    t.SetAudioFormat(audio);
    EXPECT_TRUE(t.Save(output).Ok());
    return testing::WaitForEnd(t);
}

// The output's sound as FFmpeg decodes it: interleaved samples.
std::vector<float> DecodedSound(const std::string& file, const std::string& dir) {
    const std::string raw = dir + "/sound.f32";
    const auto r = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:a", "-c:a",
                            "pcm_f32le", "-f", "f32le", raw});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string bytes = morvane::test::ReadFile(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Amplitude of the `hz` tone in `channel` over `length` samples from
// `first` (Goertzel). Every tone makes whole cycles in half a second, so
// the tones do not leak into each other's measure.
double ToneAmplitude(const std::vector<float>& samples, int channels, int channel, int hz,
                     std::size_t first, std::size_t length) {
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        const double s0 = samples[(first + n) * channels + channel] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(length);
}

class ChannelLayouts : public ::testing::TestWithParam<SoundCase> {};

TEST_P(ChannelLayouts, MixWithoutClippingAndKeepEveryToneInItsPlace) {
    const SoundCase& c = GetParam();
    const std::string input = ToneSource(c);
    const std::string dir = FreshFolder(std::string("sound_") + c.name);
    const std::string output = dir + "/movie_0.mpg";
    const Transcoder::Progress p = Convert(input, output, c.requestedChannels);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    const testing::FileFacts facts = testing::ReadFacts(output);
    ASSERT_EQ(facts.audio.size(), 1u);
    ASSERT_EQ(facts.audio[0].channels, c.outputChannels);

    const std::vector<float> sound = DecodedSound(output, dir);
    const std::size_t frames = sound.size() / c.outputChannels;
    ASSERT_GE(frames, static_cast<std::size_t>(kRate * 3 / 2));
    float peak = 0.0f;
    for (float s : sound)
        peak = std::max(peak, std::fabs(s));
    std::cout << c.name << ": decoded peak " << 20.0 * std::log10(peak) << " dBFS\n";
    if (c.mixed) {
        EXPECT_LT(peak, 1.0f) << "the mix reaches full scale";
    } else {
        EXPECT_LT(peak, 1.01f) << "more than the coding's own overshoot";
    }

    // Half a second from the middle of the sound.
    const std::size_t first = frames / 2 - kRate / 4;
    for (const ChannelTone& tone : c.tones) {
        for (int channel = 0; channel < c.outputChannels; ++channel) {
            const double amplitude =
                ToneAmplitude(sound, c.outputChannels, channel, tone.hz, first, kRate / 2);
            const bool expected =
                std::find(tone.heardIn.begin(), tone.heardIn.end(), channel) != tone.heardIn.end();
            if (expected) {
                EXPECT_GT(amplitude, 0.1) << tone.hz << " Hz in channel " << channel;
            } else {
                EXPECT_LT(amplitude, 0.01) << tone.hz << " Hz in channel " << channel;
            }
        }
    }
    fs::remove_all(dir);
}

// Output channels: stereo L 0, R 1; 5.1 as AC-3 decodes it: L 0, R 1, C 2,
// LFE 3, surround left 4, surround right 5. The LFE is left out of a
// stereo mix.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelLayouts,
    ::testing::Values(
        SoundCase{"FiveOneToStereo",
                  "5.1",
                  2,
                  2,
                  {{300, {0}}, {500, {1}}, {700, {0, 1}}, {80, {}}, {1100, {0}}, {1300, {1}}}},
        SoundCase{"FiveOneSideToStereo",
                  "5.1(side)",
                  2,
                  2,
                  {{300, {0}}, {500, {1}}, {700, {0, 1}}, {80, {}}, {1100, {0}}, {1300, {1}}}},
        SoundCase{"SevenOneToStereo",
                  "7.1",
                  2,
                  2,
                  {{300, {0}},
                   {500, {1}},
                   {700, {0, 1}},
                   {80, {}},
                   {1100, {0}},
                   {1300, {1}},
                   {1700, {0}},
                   {1900, {1}}}},
        SoundCase{"FourZeroToStereo",
                  "4.0",
                  2,
                  2,
                  {{300, {0}}, {500, {1}}, {700, {0, 1}}, {1100, {0, 1}}}},
        SoundCase{"QuadToStereo", "quad", 2, 2, {{300, {0}}, {500, {1}}, {1100, {0}}, {1300, {1}}}},
        SoundCase{"TwoOneToStereo", "2.1", 2, 2, {{300, {0}}, {500, {1}}, {80, {}}}, false},
        SoundCase{"MonoToStereo", "mono", 2, 2, {{700, {0, 1}}}, false},
        SoundCase{"StereoToMono", "stereo", 1, 1, {{300, {0}}, {500, {0}}}},
        // Six channels asked for: 5.1 stays 5.1, each channel in its place.
        SoundCase{"FiveOneKept",
                  "5.1",
                  6,
                  6,
                  {{300, {0}}, {500, {1}}, {700, {2}}, {80, {3}}, {1100, {4}}, {1300, {5}}},
                  false},
        SoundCase{"SevenOneToFiveOne",
                  "7.1",
                  6,
                  6,
                  {{300, {0}},
                   {500, {1}},
                   {700, {2}},
                   {80, {3}},
                   {1100, {4}},
                   {1300, {5}},
                   {1700, {4}},
                   {1900, {5}}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::videoconverter
