// The size estimate ("Maximum estimation of the output size") against the
// DVD-Video folder a run really writes, route by route: titles encoded,
// DVD-ready titles copied (16:9 with AC-3 sound, 4:3 with MPEG audio on a
// PAL disc), both on one disc, and a disc filled to its size that holds a
// copied title. The estimate is never below the folder; where everything is
// encoded it is at most 5 % above it.
//
// The sources are short synthetic clips; the DVD-ready ones are made by
// ffmpeg for DVD, the others are noisy pictures that keep the encoder at its
// bitrate. The filled disc is scaled down with its titles' length (two
// hours on a 4,700 MB disc), as in fit_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "converter/disc_fit.h"
#include "tests/converter/run_fixture.h"

namespace morvane::converter::test {
namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 8.0;

enum class Source {
    Encoded,     // MPEG-4 video and AAC sound: everything is encoded
    NtscWideAc3, // DVD-ready: 16:9 NTSC MPEG-2 with AC-3 sound
    PalMp2,      // DVD-ready: 4:3 PAL MPEG-2 with MPEG audio
    NtscLowRate, // DVD-ready 16:9 NTSC at a peak of 3 Mbit/s
    EncodedPal,  // as Encoded, at 25 pictures a second
};

std::string SourceFile(const fs::path& folder, Source source) {
    const std::string seconds = std::to_string(kSeconds);
    const bool pal = source == Source::PalMp2 || source == Source::EncodedPal;
    const std::string size = pal ? "720x576" : "720x480";
    const std::string rate = pal ? "25" : "30000/1001";
    std::vector<std::string> argv{"ffmpeg",
                                  "-nostdin",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "testsrc2=size=" + size + ":rate=" + rate +
                                      ":duration=" + seconds,
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=frequency=440:sample_rate=48000:duration=" + seconds};
    std::string name;
    switch (source) {
    case Source::Encoded:
    case Source::EncodedPal:
        name = pal ? "encoded_pal.mp4" : "encoded.mp4";
        argv.insert(argv.end(), {"-vf", "noise=alls=24:allf=t", "-c:v", "mpeg4", "-q:v", "4",
                                 "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
        break;
    case Source::NtscWideAc3:
        name = "ntsc_wide_ac3.mpg";
        argv.insert(argv.end(),
                    {"-target", "ntsc-dvd", "-aspect", "16:9", "-c:a", "ac3", "-b:a", "192k"});
        break;
    case Source::PalMp2:
        name = "pal_4x3_mp2.mpg";
        argv.insert(argv.end(),
                    {"-target", "pal-dvd", "-aspect", "4:3", "-c:a", "mp2", "-b:a", "224k"});
        break;
    case Source::NtscLowRate:
        name = "ntsc_wide_3mbit.mpg";
        // Without "-target", which would state its own peak of 9 Mbit/s.
        argv.insert(argv.end(), {"-c:v", "mpeg2video", "-b:v", "2500k", "-maxrate", "3000k",
                                 "-bufsize", "1835k", "-g", "18", "-aspect", "16:9", "-c:a", "ac3",
                                 "-b:a", "192k", "-f", "dvd"});
        break;
    }
    const fs::path path = folder / name;
    if (fs::exists(path))
        return path;
    argv.push_back(path);
    EXPECT_EQ(RunTool(argv).exitCode, 0) << path;
    return path;
}

struct EstimateCase {
    const char* name;
    std::vector<Source> titles;
    bool pal;
    int32_t videoBitrate;   // the preset's
    int32_t fitToDiscMB;    // 0: not a filled disc
    int copiedTitles;       // titles whose video the run copies
    double mostAboveFolder; // estimate / folder at most
};

void PrintTo(const EstimateCase& c, std::ostream* os) {
    *os << c.name;
}

class EstimateRunTest : public RunTest, public ::testing::WithParamInterface<EstimateCase> {};

TEST_P(EstimateRunTest, TheEstimateIsNeverBelowTheFinishedFolder) {
    const EstimateCase& c = GetParam();
    const fs::path sources = Environment() / "estimate_sources";
    fs::create_directories(sources);
    std::vector<std::string> files;
    for (Source s : c.titles)
        files.push_back(SourceFile(sources, s));

    TPreset preset;
    preset.frameWidth = 720;
    preset.frameHeight = c.pal ? 576 : 480;
    preset.frameRate = c.pal ? 25.0 : 29.97;
    preset.videoBitrate = c.videoBitrate;
    preset.audioBitrate = 192000;
    preset.audioSampleRate = 48000;
    preset.audioChannels = 2;
    preset.fitToDiscMB = c.fitToDiscMB;
    session.Presets().Append("estimate", preset);
    session.Presets().Select(session.Presets().Count() - 1);
    ASSERT_EQ(session.AddFiles(files, user).added, static_cast<int>(files.size()));
    if (c.fitToDiscMB > 0) {
        const std::optional<FittedDisc> fit = session.Fit();
        ASSERT_TRUE(fit);
        EXPECT_TRUE(fit->fits);
        EXPECT_EQ(fit->copiedTitles, c.copiedTitles);
    }
    const int64_t estimate = session.Estimate().kb * 1024;

    const std::string out = work_ / "dvd";
    ASSERT_EQ(RunInto(out), RunOutcome::Created) << run->FailureCause();
    const int64_t folder = FolderBytes(fs::path(out) / "VIDEO_TS");
    const double ratio = static_cast<double>(estimate) / static_cast<double>(folder);
    RecordProperty("estimate_bytes", std::to_string(estimate));
    RecordProperty("folder_bytes", std::to_string(folder));
    RecordProperty("ratio", std::to_string(ratio));
    std::printf("%-28s estimate %11lld  folder %11lld  ratio %.4f\n", c.name,
                static_cast<long long>(estimate), static_cast<long long>(folder), ratio);
    EXPECT_GE(estimate, folder) << "the estimate is a maximum";
    EXPECT_LE(ratio, c.mostAboveFolder);
    if (c.fitToDiscMB > 0) {
        EXPECT_LE(folder, int64_t{c.fitToDiscMB} * kDiscMegabyte) << "never over the disc";
    }
    EXPECT_EQ(RunTool({"lsdvd", out}).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, EstimateRunTest,
    ::testing::Values(
        EstimateCase{"encoded", {Source::Encoded}, false, 6000000, 0, 0, 1.05},
        EstimateCase{"encoded_pal_two_titles",
                     {Source::EncodedPal, Source::EncodedPal},
                     true,
                     5000000,
                     0,
                     0,
                     1.05},
        // Copied at their own rate, well above the preset's.
        EstimateCase{"copied_16x9_ac3", {Source::NtscWideAc3}, false, 3000000, 0, 1, 1.10},
        EstimateCase{"copied_4x3_mp2_pal", {Source::PalMp2}, true, 3000000, 0, 1, 1.10},
        EstimateCase{"copied_and_encoded",
                     {Source::NtscWideAc3, Source::Encoded},
                     false,
                     4000000,
                     0,
                     1,
                     1.10},
        // 24 s on 16 MB is two hours on a DVD: the video gets some 4.9
        // Mbit/s, enough to copy the 3 Mbit/s title.
        EstimateCase{"fit_with_a_copied_title",
                     {Source::NtscLowRate, Source::Encoded, Source::Encoded},
                     false,
                     9300000,
                     16,
                     1,
                     1.05}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) {
        return std::string(info.param.name);
    });

// The capacity checks hold the same figure against the disc: a copied
// title at its own size, not at the preset's bitrate. The 8-second copy
// takes some 6.4 MB, at the preset's 3 Mbit/s it would take some 3.3 MB;
// the capacities are scaled down between the two.
struct CapacityCase {
    const char* name;
    double singleLayerKB;
    double dualLayerKB;
    RunOutcome outcome;
    shell::TextId message;
};

void PrintTo(const CapacityCase& c, std::ostream* os) {
    *os << c.name;
}

class CopiedCapacityTest : public RunTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(CopiedCapacityTest, TheChecksCountTheCopiedTitleAtItsOwnSize) {
    const CapacityCase& c = GetParam();
    const fs::path sources = Environment() / "estimate_sources";
    fs::create_directories(sources);
    TPreset preset;
    preset.frameWidth = 720;
    preset.frameHeight = 480;
    preset.frameRate = 29.97;
    preset.videoBitrate = 3000000;
    preset.audioBitrate = 192000;
    preset.audioSampleRate = 48000;
    preset.audioChannels = 2;
    session.Presets().Append("estimate", preset);
    session.Presets().Select(session.Presets().Count() - 1);
    ASSERT_EQ(session.AddFiles({SourceFile(sources, Source::NtscWideAc3)}, user).added, 1);
    options.singleLayerKB = c.singleLayerKB;
    options.dualLayerKB = c.dualLayerKB;
    user.answer = false;

    const std::string out = work_ / "dvd";
    EXPECT_EQ(RunInto(out), c.outcome);
    std::vector<shell::TextId> told = user.questions;
    for (const shell::Message& message : user.messages)
        told.push_back(message.id);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], c.message);
    EXPECT_FALSE(fs::exists(fs::path(out) / "VIDEO_TS"));
}

INSTANTIATE_TEST_SUITE_P(
    Checks, CopiedCapacityTest,
    ::testing::Values(CapacityCase{"asked_above_a_single_layer", 5000.0, 50000.0,
                                   RunOutcome::DualLayerDeclined, texts::kNeedsDualLayer},
                      CapacityCase{"refused_above_a_dual_layer", 4000.0, 5000.0,
                                   RunOutcome::TooBigForDisc, texts::kTooBigForDisc}),
    [](const ::testing::TestParamInfo<CapacityCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace morvane::converter::test
