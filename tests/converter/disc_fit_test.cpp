// Presets that fill a disc and their picture shape: what the presets file
// says about them, and the bitrate a set of titles gets.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "converter/disc_fit.h"
#include "converter/load_presets.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {
namespace {

std::string ProfileXml(const std::string& extra, const std::string& width = "720") {
    return "<?xml version=\"1.0\"?>\n<ProfileSet ver=\"1\">\n<Profile><Name>P</Name>"
           "<FrameWidth>" +
           width +
           "</FrameWidth><FrameHeight>480</FrameHeight><FrameRate>2997</FrameRate>"
           "<VideoBitrate>9300000</VideoBitrate><AudioFormat>192000</AudioFormat>"
           "<AudioChannels>2</AudioChannels><AudioFrequency>48000</AudioFrequency>" +
           extra + "</Profile>\n</ProfileSet>\n";
}

struct ElementCase {
    const char* name;
    std::string extra;
    std::string width;
    bool ok;
    int32_t fitToDiscMB;
    PresetAspect aspect;
    const char* fault; // part of the error when !ok
};

void PrintTo(const ElementCase& c, std::ostream* os) {
    *os << c.name;
}

class PresetElementTest : public ::testing::TestWithParam<ElementCase> {
protected:
    morvane::test::TempFolder folder;
    PresetList list;
};

TEST_P(PresetElementTest, OptionalElementsOfAProfile) {
    const ElementCase& c = GetParam();
    const std::string path = folder.Write("p.xml", ProfileXml(c.extra, c.width));
    const PresetLoadResult result = LoadPresets(list, path, 0);
    EXPECT_EQ(result.ok, c.ok) << result.error;
    if (!c.ok) {
        EXPECT_NE(result.error.find(c.fault), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(path + ":3:"), std::string::npos) << result.error;
        EXPECT_EQ(list.Count(), 0);
        return;
    }
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).preset.fitToDiscMB, c.fitToDiscMB);
    EXPECT_EQ(list.At(0).preset.FitsToDisc(), c.fitToDiscMB > 0);
    EXPECT_EQ(list.At(0).preset.aspect, c.aspect);
}

const std::string kWide = std::to_string(720 | (1 << 30));

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetElementTest,
    ::testing::Values(
        ElementCase{"neither", "", "720", true, 0, PresetAspect::Automatic, ""},
        ElementCase{"single layer", "<FitToDisc>4700</FitToDisc>", "720", true, 4700,
                    PresetAspect::Automatic, ""},
        ElementCase{"dual layer 4:3", "<FitToDisc> 8543 </FitToDisc><Aspect>4:3</Aspect>", "720",
                    true, 8543, PresetAspect::FourThree, ""},
        ElementCase{"16:9", "<Aspect>16:9</Aspect>", "720", true, 0, PresetAspect::Wide, ""},
        ElementCase{"auto", "<Aspect>auto</Aspect>", "720", true, 0, PresetAspect::Automatic, ""},
        ElementCase{"widescreen flag", "", kWide, true, 0, PresetAspect::Wide, ""},
        ElementCase{"no capacity", "<FitToDisc>0</FitToDisc>", "720", false, 0,
                    PresetAspect::Automatic, "\"FitToDisc\" 0 is outside 1 to 20000 megabytes"},
        ElementCase{"capacity too large", "<FitToDisc>25000</FitToDisc>", "720", false, 0,
                    PresetAspect::Automatic, "\"FitToDisc\" 25000 is outside"},
        ElementCase{"capacity not a number", "<FitToDisc>4.7 GB</FitToDisc>", "720", false, 0,
                    PresetAspect::Automatic, "\"4.7 GB\" is not a whole number"},
        ElementCase{"unknown shape", "<Aspect>wide</Aspect>", "720", false, 0,
                    PresetAspect::Automatic, "\"Aspect\" reads \"wide\"; it is 4:3, 16:9 or auto"},
        ElementCase{"flag against 4:3", "<Aspect>4:3</Aspect>", kWide, false, 0,
                    PresetAspect::Automatic, "widescreen picture and Aspect for 4:3"}));

TEST(ShippedPresetsTest, FitPresetsForBothStandardsAndBothDiscs) {
    PresetList list;
    const std::string path = std::string(MORVANE_SOURCE_DIR) + "/converter/data/DVDProfile.xml";
    ASSERT_TRUE(LoadPresets(list, path, 0).ok);
    struct Expected {
        const char* name;
        int32_t mb;
        bool pal;
    };
    for (const Expected& e :
         {Expected{"Fit to DVD", 4700, false}, Expected{"Fit to DVD DL", 8543, false},
          Expected{"Fit to DVD (PAL)", 4700, true}, Expected{"Fit to DVD DL (PAL)", 8543, true}}) {
        SCOPED_TRACE(e.name);
        const int index = list.Find(e.name);
        ASSERT_GE(index, 0);
        const TPreset& p = list.At(index).preset;
        EXPECT_EQ(p.fitToDiscMB, e.mb);
        EXPECT_EQ(p.frameRate == 25.0, e.pal);
        // The ceiling is the most the video converter writes with the audio.
        EXPECT_LE(int64_t{p.videoBitrate} + p.audioBitrate, kMaxVideoPlusAudio);
    }
    // The presets before them are as they were: none fills a disc.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(list.At(i).preset.FitsToDisc()) << list.At(i).name;
}

struct DiscFitCase {
    const char* name;
    std::vector<double> seconds;
    int64_t capacityBytes;
    enum { Fitted, Ceiling, TooLong } regime;
};

void PrintTo(const DiscFitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitToDiscTest : public ::testing::TestWithParam<DiscFitCase> {};

TEST_P(FitToDiscTest, TheBitrateFillsTheDiscWithinItsLimits) {
    const DiscFitCase& c = GetParam();
    DiscFitInput input;
    input.capacityBytes = c.capacityBytes;
    input.titleSeconds = c.seconds;
    input.audioBitrate = 192000;
    input.mostVideoBitrate = 9300000;
    input.menuPages = MenuPagesFor(static_cast<int>(c.seconds.size()));
    const FittedDisc fit = FitToDisc(input);
    const double capacity = static_cast<double>(c.capacityBytes);
    switch (c.regime) {
    case DiscFitCase::Fitted:
        EXPECT_TRUE(fit.fits);
        EXPECT_FALSE(fit.atCeiling);
        EXPECT_EQ(fit.videoBitrate, fit.neededBitrate);
        // The model's folder fills the disc to its share, a whole kbit/s short.
        EXPECT_LE(fit.folderBytes, capacity * kFitShare);
        EXPECT_GT(fit.folderBytes, capacity * (kFitShare - 0.002));
        break;
    case DiscFitCase::Ceiling:
        EXPECT_TRUE(fit.fits);
        EXPECT_TRUE(fit.atCeiling);
        EXPECT_EQ(fit.videoBitrate, 9300000);
        EXPECT_GT(fit.neededBitrate, fit.videoBitrate);
        EXPECT_LT(fit.folderBytes, capacity * kFitShare);
        break;
    case DiscFitCase::TooLong:
        EXPECT_FALSE(fit.fits);
        EXPECT_EQ(fit.videoBitrate, kFitFloorVideoBitrate);
        EXPECT_LT(fit.neededBitrate, kFitFloorVideoBitrate);
        EXPECT_GT(fit.folderBytes, capacity);
        break;
    }
    double total = 0;
    for (double s : c.seconds)
        total += s;
    EXPECT_DOUBLE_EQ(fit.totalSeconds, total);
    // The size is the model's at the chosen bitrate.
    EXPECT_EQ(fit.folderBytes, FittedFolderBytes(c.seconds, fit.videoBitrate, 192000,
                                                 MenuPagesFor(static_cast<int>(c.seconds.size()))));
}

constexpr int64_t kSingle = 4700 * kDiscMegabyte;
constexpr int64_t kDual = 8543 * kDiscMegabyte;

INSTANTIATE_TEST_SUITE_P(
    Cases, FitToDiscTest,
    ::testing::Values(
        DiscFitCase{"five minutes on a DVD", {120, 180}, kSingle, DiscFitCase::Ceiling},
        DiscFitCase{"one hour on a DVD", {1800, 1200, 600}, kSingle, DiscFitCase::Ceiling},
        DiscFitCase{"two hours on a DVD", {3600, 3600}, kSingle, DiscFitCase::Fitted},
        DiscFitCase{"two hours on a DVD DL", {2400, 2400, 2400}, kDual, DiscFitCase::Fitted},
        DiscFitCase{"three hours on a DVD", {10800}, kSingle, DiscFitCase::Fitted},
        DiscFitCase{"six hours on a DVD", {7200, 7200, 7200}, kSingle, DiscFitCase::TooLong},
        DiscFitCase{"nine hours on a DVD DL", {32400}, kDual, DiscFitCase::TooLong}));

// Titles copied from DVD-ready sources: a title is copied where the disc's
// rate reaches its peak (as the video converter decides), counts at its
// own size, and the others share what is left.
struct CopiedFitCase {
    const char* name;
    std::vector<double> seconds;
    std::vector<int64_t> copyPeak; // 0: never copied; else copied at or above this rate
    int64_t copiedRate;            // what a copy takes (bit/s)
    int64_t capacityBytes;
    int copiedTitles;
    bool fits;
};

void PrintTo(const CopiedFitCase& c, std::ostream* os) {
    *os << c.name;
}

class CopiedFitTest : public ::testing::TestWithParam<CopiedFitCase> {};

TEST_P(CopiedFitTest, TheOthersFitAroundTheCopiedTitles) {
    const CopiedFitCase& c = GetParam();
    DiscFitInput input;
    input.capacityBytes = c.capacityBytes;
    input.titleSeconds = c.seconds;
    input.audioBitrate = 192000;
    input.mostVideoBitrate = 9300000;
    input.menuPages = MenuPagesFor(static_cast<int>(c.seconds.size()));
    const FittedDisc allEncoded = FitToDisc(input);
    input.streams = [&c](std::size_t i, int32_t rate) {
        TitleStreams t;
        t.audioBitrate = 192000;
        t.videoCopied = c.copyPeak[i] > 0 && rate >= c.copyPeak[i];
        t.videoBitrate = t.videoCopied ? c.copiedRate : rate;
        return t;
    };
    const FittedDisc fit = FitToDisc(input);
    EXPECT_EQ(fit.copiedTitles, c.copiedTitles);
    EXPECT_EQ(fit.fits, c.fits);
    if (!c.fits) {
        EXPECT_GT(fit.folderBytes, c.capacityBytes);
        EXPECT_LE(fit.neededBitrate, 0);
        return;
    }
    EXPECT_LE(fit.folderBytes, static_cast<double>(c.capacityBytes) * kFitShare);
    // Copying what would take more encoded leaves the others more room.
    EXPECT_GE(fit.videoBitrate, allEncoded.videoBitrate);
    // The estimate is the most the folder takes, never more than the disc.
    EXPECT_GE(MaximumFittedBytes(fit), fit.folderBytes);
    EXPECT_LE(MaximumFittedBytes(fit), c.capacityBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopiedFitTest,
    ::testing::Values(
        // Two hours: some 4.9 Mbit/s, above the copy's peak of 3 Mbit/s.
        CopiedFitCase{
            "copied below the rate", {3600, 3600}, {3000000, 0}, 2500000, kSingle, 1, true},
        // A peak above the fitted rate: the title is encoded like the others.
        CopiedFitCase{"peak above the rate", {3600, 3600}, {8000000, 0}, 7000000, kSingle, 0, true},
        // Short titles get the ceiling, which every DVD-ready peak reaches.
        CopiedFitCase{"all copied", {600, 600}, {9000000, 9000000}, 6000000, kSingle, 2, true},
        // A copy that takes more than the disc (its peak understated).
        CopiedFitCase{
            "copied titles alone too large", {3600}, {2000000}, 12000000, kSingle, 1, false}));

TEST(MaximumFolderTest, AddsTheMarginAndWhatTheFolderHoldsBesideTheStreams) {
    EXPECT_EQ(MaximumFolderBytes(0, {}, 0), 0);
    const int64_t streams = 100 * kDiscMegabyte;
    const int64_t one = MaximumFolderBytes(streams, {60.0}, 0);
    EXPECT_GE(one, static_cast<int64_t>(streams * (1.0 + kAverageRateMargin)));
    EXPECT_LT(one, static_cast<int64_t>(streams * 1.04));
    // More titles and a menu take more beside the same streams.
    EXPECT_GT(MaximumFolderBytes(streams, {30.0, 30.0}, 1), one);
}

TEST(MenuPagesTest, FollowTheSimpleTextMenu) {
    EXPECT_EQ(MenuPagesFor(0), 0);
    EXPECT_EQ(MenuPagesFor(1), 0);
    EXPECT_EQ(MenuPagesFor(2), 1);
    EXPECT_EQ(MenuPagesFor(8), 1);
    EXPECT_EQ(MenuPagesFor(9), 2);
    EXPECT_EQ(MenuPagesFor(99), 13);
}

} // namespace
} // namespace morvane::converter
