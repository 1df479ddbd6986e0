// Discs filled to a size: whole Create-DVD runs with a preset that fills a
// disc, through the real components, measured against the disc.
//
// The sets stand for 5 minutes, 1 hour and 2 hours of video on a DVD (and 2
// hours on a DVD DL). To keep the test short, each set's length and the
// disc's capacity are scaled down by the same factor (about 1/100 for the
// 5 minutes, 1/60 for the 1 hour, 1/120 for the 2 hours): the test disc
// holds CapacityMB (a whole number, as the presets file writes it) and the
// titles last RealSeconds x CapacityMB / RealDiscMB in all (some 20 seconds
// each), so the fitted bitrate is the one the real set on the real disc
// gets. The sources are small synthetic clips; the output is full-size DVD
// video at the fitted rate. 5 minutes and 1 hour cannot fill a DVD within
// its peak rate: they get the peak and must stay below the disc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "converter/disc_fit.h"
#include "tests/converter/run_fixture.h"

namespace morvane::converter::test {
namespace {

namespace fs = std::filesystem;

struct FitCase {
    const char* name;
    double realSeconds; // the set the case stands for
    int32_t realDiscMB; // 4700 or 8543
    int32_t capacityMB; // the scaled-down disc
    int titles;
    bool pal;
    bool atCeiling; // too short to fill the disc within the DVD's peak rate
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitRunTest : public RunTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRunTest, TheFolderFillsTheDiscAndTheEstimateTellsItsSize) {
    const FitCase& c = GetParam();
    const double seconds = c.realSeconds * c.capacityMB / c.realDiscMB / c.titles;
    std::vector<std::string> files;
    for (int i = 0; i < c.titles; ++i) {
        Clip clip;
        clip.seconds = seconds;
        clip.rate = c.pal ? 25 : 30;
        files.push_back(ClipFile(std::string(c.name) + "_" + std::to_string(i) + ".mp4", clip));
    }
    TPreset preset;
    preset.frameWidth = 720;
    preset.frameHeight = c.pal ? 576 : 480;
    preset.frameRate = c.pal ? 25.0 : 29.97;
    preset.videoBitrate = 9300000;
    preset.audioBitrate = 192000;
    preset.audioSampleRate = 48000;
    preset.audioChannels = 2;
    preset.fitToDiscMB = c.capacityMB;
    session.Presets().Append("scaled fit", preset);
    session.Presets().Select(session.Presets().Count() - 1);
    ASSERT_EQ(session.AddFiles(files, user).added, c.titles);

    const std::optional<FittedDisc> fit = session.Fit();
    ASSERT_TRUE(fit);
    EXPECT_TRUE(fit->fits);
    EXPECT_EQ(fit->atCeiling, c.atCeiling) << fit->neededBitrate;
    const int64_t estimateBytes = session.Estimate().kb * 1024;

    const std::string out = work_ / "dvd";
    ASSERT_EQ(RunInto(out), RunOutcome::Created) << run->FailureCause();
    const double capacity = static_cast<double>(c.capacityMB) * kDiscMegabyte;
    const int64_t real = FolderBytes(fs::path(out) / "VIDEO_TS");
    RecordProperty("fill_percent", std::to_string(100.0 * real / capacity));
    RecordProperty("video_kbps", std::to_string(fit->videoBitrate / 1000));
    EXPECT_LE(real, capacity) << "never over the disc";
    if (!c.atCeiling) {
        EXPECT_GE(real, 0.98 * capacity) << "within 2 % of the disc";
    }
    // The estimate is the most the folder takes, and close to it.
    RecordProperty("estimate_ratio",
                   std::to_string(static_cast<double>(estimateBytes) / static_cast<double>(real)));
    EXPECT_GE(estimateBytes, real) << "estimate " << estimateBytes << ", folder " << real;
    EXPECT_LE(static_cast<double>(estimateBytes), 1.035 * static_cast<double>(real))
        << "estimate " << estimateBytes << ", folder " << real;
    EXPECT_EQ(RunTool({"lsdvd", out}).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, FitRunTest,
    ::testing::Values(FitCase{"five_minutes_on_dvd", 300, 4700, 627, 2, false, true},
                      FitCase{"one_hour_on_dvd", 3600, 4700, 78, 3, false, true},
                      FitCase{"two_hours_on_dvd", 7200, 4700, 39, 3, false, false},
                      FitCase{"two_hours_on_dvd_dl_pal", 7200, 8543, 71, 3, true, false}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// Titles too long for the disc even at the least bitrate: the run refuses
// with the numbers, before anything is written.
TEST_F(RunTest, TitlesTooLongForTheDiscAreRefusedWithTheNumbers) {
    Clip clip;
    clip.seconds = 20;
    const std::string file = ClipFile("twenty_seconds.mp4", clip);
    TPreset preset;
    preset.frameWidth = 720;
    preset.frameHeight = 480;
    preset.frameRate = 29.97;
    preset.videoBitrate = 9300000;
    preset.audioBitrate = 192000;
    preset.audioSampleRate = 48000;
    preset.audioChannels = 2;
    preset.fitToDiscMB = 3; // 20 s need some 5.6 MB at 2 Mbit/s
    session.Presets().Append("tiny disc", preset);
    session.Presets().Select(session.Presets().Count() - 1);
    ASSERT_EQ(session.AddFiles({file}, user).added, 1);

    const std::string out = work_ / "dvd";
    EXPECT_EQ(RunInto(out), RunOutcome::TooBigForDisc);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].id, texts::kTooLongToFit);
    const std::string& text = user.messages[0].text;
    EXPECT_NE(text.find("00:00:20"), std::string::npos) << text;
    EXPECT_NE(text.find("2000 kbit/s"), std::string::npos) << text;
    EXPECT_NE(text.find("2.86 Mb"), std::string::npos) << text;
    EXPECT_EQ(text.find("%"), std::string::npos) << text;
    EXPECT_TRUE(user.events.empty()); // the progress window never showed
    EXPECT_FALSE(fs::exists(fs::path(out) / "VIDEO_TS"));
    // The size bar shows the folder at the least bitrate: more than the disc.
    EXPECT_GT(session.Estimate().kb * 1024, 3 * kDiscMegabyte);
}

} // namespace
} // namespace morvane::converter::test
