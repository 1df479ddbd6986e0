/*
 * Checks EngineFeatureSupported against a table of cases, each giving a recorder's MMC features
 * and whether one engine feature should be reported. Recorder turns a map of feature codes into a
 * lookup function, so no real drive is needed.
 */
#include <map>

#include <gtest/gtest.h>

#include "components/burnengine/device.h"
#include "components/burnengine/features.h"

namespace morvane::burnengine {
namespace {

// A recorder's MMC features: code -> first data byte.
MmcFeatureLookup Recorder(std::map<unsigned, uint8_t> features) {
    // The map is captured by value, so the lookup outlives the argument; an absent code yields
    // nullopt and a present one yields four bytes, the mapped value first and zeros after.
    return [features](unsigned code) -> std::optional<std::vector<uint8_t>> {
        auto it = features.find(code);
        if (it == features.end())
            return std::nullopt;
        return std::vector<uint8_t>{it->second, 0, 0, 0};
    };
}

TEST(FeaturesTest, EngineFeaturesFollowTheRecordersMmcFeatures) {
    struct Case {
        const char* what;
        std::map<unsigned, uint8_t> mmc;
        int feature;
        bool supported;
    };
    // Some rows give the same code with different first bytes, and one gives no features at all,
    // so the result must depend on the data byte and not only on whether a code is present.
    const Case cases[] = {
        {"DVD-RAM writer", {{0x20, 0}}, kFeatureDvdRamWrite, true},
        {"no random writing", {{0x2a, 1}}, kFeatureDvdRamWrite, false},
        {"DVD-RW restricted overwrite", {{0x2c, 0}}, kFeatureDvdRwWrite, true},
        {"DVD-R/-RW write with DVD-RW", {{0x2f, 0x02}}, kFeatureDvdRwWrite, true},
        {"DVD-R only", {{0x2f, 0x40}}, kFeatureDvdRwWrite, false},
        {"DVD+RW write bit", {{0x2a, 0x01}}, kFeatureDvdPlusRwWrite, true},
        {"DVD+RW read only", {{0x2a, 0x00}}, kFeatureDvdPlusRwWrite, false},
        {"CD-RW media write", {{0x37, 0}}, kFeatureCdRwWrite, true},
        {"CD TAO with CD-RW", {{0x2d, 0x02}}, kFeatureCdRwWrite, true},
        {"CD TAO without CD-RW", {{0x2d, 0x40}}, kFeatureCdRwWrite, false},
        {"BD writer", {{0x41, 0}}, kFeatureBdReWrite, true},
        {"underrun protection on CD", {{0x2d, 0x40}}, kFeatureUnderrunProtection, true},
        {"underrun protection on DVD-R", {{0x2f, 0x40}}, kFeatureUnderrunProtection, true},
        {"no underrun protection", {{0x2f, 0x02}}, kFeatureUnderrunProtection, false},
        {"unknown engine feature", {{0x20, 0xff}}, 99, false},
        {"recorder without features", {}, kFeatureDvdPlusRwWrite, false},
    };
    // The case's description goes into each failure message, so a failing row is named.
    for (const auto& c : cases)
        EXPECT_EQ(EngineFeatureSupported(c.feature, Recorder(c.mmc)), c.supported) << c.what;
}

} // namespace
} // namespace morvane::burnengine
