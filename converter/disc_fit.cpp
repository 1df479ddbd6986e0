#include "converter/disc_fit.h"

#include <algorithm>
#include <cmath>

namespace morvane::converter {
namespace {

// Measured on what the video converter and dvdauthor write at a constant
// rate (NTSC and PAL, 2 to 9 Mbit/s): the program stream carries the
// elementary streams in packs of 2048 bytes, 1 % of which are headers, plus
// a navigation pack and some padding per group of pictures.
constexpr double kPackFactor = 1.0100;
constexpr double kPackBytesPerSecond = 6300.0;
// Each title starts and ends with the encoder's buffer partly filled: a
// busy picture spends up to 70 KB more than the rate, a plain one about
// 60 KB less; and the program stream ends with partly filled packs.
constexpr double kBytesPerTitle = 40000.0;
// The information files (VIDEO_TS.IFO, VTS_01_0.IFO and their backups):
// a fixed part, a part per title, and the maps of the navigation units
// (about two a second).
constexpr double kInformationBytes = 36864.0;
constexpr double kInformationBytesPerTitle = 2048.0;
constexpr double kInformationBytesPerSecond = 32.0;
// One page of the simple text menu: twelve MPEG-2 pictures of flat colour
// and text, with the button highlights.
constexpr double kMenuPageBytes = 30000.0;

double Total(const std::vector<double>& seconds) {
    double total = 0.0;
    for (double s : seconds)
        total += s > 0.0 ? s : 0.0;
    return total;
}

// Bytes that do not depend on the video bitrate.
double FixedBytes(const std::vector<double>& seconds, int32_t audioBitrate, int menuPages) {
    const double total = Total(seconds);
    return total * (kPackFactor * audioBitrate / 8.0 + kPackBytesPerSecond +
                    kInformationBytesPerSecond) +
           static_cast<double>(seconds.size()) * (kBytesPerTitle + kInformationBytesPerTitle) +
           kInformationBytes + menuPages * kMenuPageBytes;
}

} // namespace

int MenuPagesFor(int titles) {
    return titles > 1 ? (titles + 7) / 8 : 0;
}

int64_t FittedFolderBytes(const std::vector<double>& titleSeconds, int32_t videoBitrate,
                          int32_t audioBitrate, int menuPages) {
    if (titleSeconds.empty())
        return 0;
    const double bytes = FixedBytes(titleSeconds, audioBitrate, menuPages) +
                         Total(titleSeconds) * kPackFactor * videoBitrate / 8.0;
    return static_cast<int64_t>(std::ceil(bytes));
}

int64_t MaximumFittedBytes(const FittedDisc& fit) {
    double most = static_cast<double>(fit.folderBytes) * (1.0 + kConstantRateMargin);
    if (fit.fits && fit.capacityBytes > 0)
        most = std::min(most, static_cast<double>(fit.capacityBytes));
    return static_cast<int64_t>(std::ceil(most));
}

int64_t MaximumFolderBytes(int64_t streamBytes, const std::vector<double>& titleSeconds,
                           int menuPages) {
    if (titleSeconds.empty())
        return 0;
    const double beside =
        kInformationBytes + menuPages * kMenuPageBytes +
        static_cast<double>(titleSeconds.size()) * (kBytesPerTitle + kInformationBytesPerTitle) +
        Total(titleSeconds) * kInformationBytesPerSecond;
    return static_cast<int64_t>(
        std::ceil(static_cast<double>(streamBytes) * (1.0 + kAverageRateMargin) + beside));
}

FittedDisc FitToDisc(const DiscFitInput& input) {
    FittedDisc fit;
    fit.capacityBytes = input.capacityBytes;
    fit.totalSeconds = Total(input.titleSeconds);
    const int64_t ceiling =
        std::min<int64_t>(input.mostVideoBitrate, kMaxVideoPlusAudio - input.audioBitrate);
    if (fit.totalSeconds <= 0.0) {
        fit.videoBitrate = static_cast<int32_t>(std::max<int64_t>(ceiling, kFitFloorVideoBitrate));
        fit.neededBitrate = fit.videoBitrate;
        fit.atCeiling = true;
        fit.folderBytes = FittedFolderBytes(input.titleSeconds, fit.videoBitrate,
                                            input.audioBitrate, input.menuPages);
        return fit;
    }
    const double target = static_cast<double>(input.capacityBytes) * kFitShare;
    const double room =
        target - FixedBytes(input.titleSeconds, input.audioBitrate, input.menuPages);
    const double needed = room * 8.0 / (kPackFactor * fit.totalSeconds);
    // Whole kbit/s, rounded down: the folder stays below the target.
    const double clamped = std::clamp(needed, -1e9, 1e9);
    fit.neededBitrate = static_cast<int32_t>(std::floor(clamped / 1000.0) * 1000.0);
    if (fit.neededBitrate < kFitFloorVideoBitrate) {
        fit.fits = false;
        fit.videoBitrate = kFitFloorVideoBitrate;
    } else if (fit.neededBitrate >= ceiling) {
        fit.atCeiling = true;
        fit.videoBitrate = static_cast<int32_t>(ceiling);
    } else {
        fit.videoBitrate = fit.neededBitrate;
    }
    fit.folderBytes = FittedFolderBytes(input.titleSeconds, fit.videoBitrate, input.audioBitrate,
                                        input.menuPages);
    return fit;
}

} // namespace morvane::converter
