/*
 * Maps each engine feature code to checks on the recorder's MMC feature descriptors, asking the
 * lookup only for the features that code needs; an unknown code is unsupported.
 */
#include "components/burnengine/features.h"

#include "components/burnengine/device.h"

namespace morvane::burnengine {

namespace {

constexpr unsigned kRandomWritable = 0x0020;
constexpr unsigned kDvdPlusRw = 0x002A;
constexpr unsigned kRigidRestrictedOverwrite = 0x002C;
constexpr unsigned kCdTrackAtOnce = 0x002D;
constexpr unsigned kDvdMinusRWrite = 0x002F;
constexpr unsigned kCdRwMediaWrite = 0x0037;
constexpr unsigned kBdWrite = 0x0041;

bool Present(const MmcFeatureLookup& lookup, unsigned feature) {
    return lookup(feature).has_value();
}

// The bit of the first data byte (descriptor byte 4).
bool Bit(const MmcFeatureLookup& lookup, unsigned feature, uint8_t mask) {
    auto data = lookup(feature);
    // A descriptor reported with no data bytes counts as the bit being clear; Present, by
    // contrast, needs only the descriptor itself.
    return data && !data->empty() && ((*data)[0] & mask) != 0;
}

} // namespace

bool EngineFeatureSupported(int engineFeature, const MmcFeatureLookup& lookup) {
    switch (engineFeature) {
    case kFeatureDvdRamWrite:
        return Present(lookup, kRandomWritable);
    case kFeatureDvdRwWrite:
        // Example: a recorder without 002Ch still answers yes when the first data byte of its
        // 002Fh descriptor has 0x02 set.
        return Present(lookup, kRigidRestrictedOverwrite) || Bit(lookup, kDvdMinusRWrite, 0x02);
    case kFeatureDvdPlusRwWrite:
        return Bit(lookup, kDvdPlusRw, 0x01);
    case kFeatureCdRwWrite:
        return Present(lookup, kCdRwMediaWrite) || Bit(lookup, kCdTrackAtOnce, 0x02);
    case kFeatureBdReWrite:
        return Present(lookup, kBdWrite);
    case kFeatureUnderrunProtection:
        // Either descriptor's 0x40 bit is enough; a recorder reporting neither feature gets false.
        return Bit(lookup, kCdTrackAtOnce, 0x40) || Bit(lookup, kDvdMinusRWrite, 0x40);
    default:
        return false;
    }
}

} // namespace morvane::burnengine
