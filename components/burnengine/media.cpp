/*
 * Maps the MMC profile number a recorder reports to one of the engine's media codes, and answers
 * two yes-or-no questions about codes and profiles. All three are stateless switch tables or
 * comparisons.
 */
#include "components/burnengine/media.h"

namespace morvane::burnengine {

int MediaCodeFromProfile(int profile) {
    switch (profile) {
    case 0x00:
        return kMediaNone;
    case 0x08:
        return kMediaCdRom;
    case 0x09:
        return kMediaCdR;
    case 0x0a:
        return kMediaCdRw;
    case 0x10:
        return kMediaDvdRom;
    case 0x11:
        return kMediaDvdR;
    case 0x12:
        return kMediaDvdRam;
    case 0x13:
    case 0x14:
        // Both profile numbers give the same DVD-RW code, so callers that need to tell them apart
        // must look at the profile itself, as IsOverwritableProfile does.
        return kMediaDvdRw;
    case 0x15:
    case 0x16:
        return kMediaDvdRDualLayer;
    case 0x1a:
        return kMediaDvdPlusRw;
    case 0x1b:
        return kMediaDvdPlusR;
    case 0x2b:
        return kMediaDvdPlusRDualLayer;
    case 0x40:
        return kMediaBdRom;
    case 0x41:
    case 0x42:
        return kMediaBdR;
    case 0x43:
        return kMediaBdRe;
    default:
        // kProfileStdioFile is not in this table, so a file pseudo-drive gives kMediaUnknown.
        return kMediaUnknown;
    }
}

bool IsDvdMedia(int mediaCode) {
    // Relies on the DVD codes being the contiguous values 1 to 8 in MediaCode; any code added
    // inside that range would count as DVD.
    return mediaCode >= kMediaDvdRom && mediaCode <= kMediaDvdPlusRDualLayer;
}

bool IsOverwritableProfile(int profile) {
    return profile == 0x12 || profile == 0x13 || profile == 0x1a || profile == 0x43;
}

} // namespace morvane::burnengine
