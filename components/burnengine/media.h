// Media codes of the burning engine and their derivation from the MMC profile
// a recorder reports for the loaded disc.
#pragma once

namespace morvane::burnengine {

// The engine's media codes (what `GetMediaType` answers).
enum MediaCode : int {
    kMediaNone = 0,
    kMediaDvdRom = 1,
    kMediaDvdRam = 2,
    kMediaDvdR = 3,
    kMediaDvdRw = 4,
    kMediaDvdPlusRw = 5,
    kMediaDvdPlusR = 6,
    kMediaDvdRDualLayer = 7,
    kMediaDvdPlusRDualLayer = 8,
    kMediaCdRw = 9,
    kMediaCdR = 10,
    kMediaBdR = 14,
    kMediaBdRe = 15,
    kMediaBdRom = 16,
    kMediaUnknown = 254,
    kMediaCdRom = 255,
};

// libburn's invented profile for a file used as a pseudo-drive.
inline constexpr int kProfileStdioFile = 0xffff;

// The media code of an MMC profile (0 = no disc). Profiles outside the table
// give kMediaUnknown.
[[nodiscard]] int MediaCodeFromProfile(int profile);

// True for the DVD media codes (DVD-ROM, DVD-RAM, DVD±R, DVD±RW, dual layer).
[[nodiscard]] bool IsDvdMedia(int mediaCode);

// True for profiles that are overwritten in place and which libburn always
// reports as blank (DVD-RAM, restricted-overwrite DVD-RW, DVD+RW, BD-RE):
// whether such a disc holds data is read from the disc itself.
[[nodiscard]] bool IsOverwritableProfile(int profile);

} // namespace morvane::burnengine
