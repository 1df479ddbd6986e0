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

// The folder's bytes with the encoded titles' video left out (it is the
// part that follows the fitted bitrate).
double BytesBesideEncodedVideo(const std::vector<double>& seconds,
                               const std::vector<TitleStreams>& streams, int menuPages) {
    double bytes = kInformationBytes + menuPages * kMenuPageBytes;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const double s = seconds[i] > 0.0 ? seconds[i] : 0.0;
        const TitleStreams& t = streams[i];
        const double carried = static_cast<double>(t.audioBitrate) +
                               (t.videoCopied ? static_cast<double>(t.videoBitrate) : 0.0);
        bytes +=
            s * (kPackFactor * carried / 8.0 + kPackBytesPerSecond + kInformationBytesPerSecond) +
            kBytesPerTitle + kInformationBytesPerTitle;
    }
    return bytes;
}

double EncodedSeconds(const std::vector<double>& seconds,
                      const std::vector<TitleStreams>& streams) {
    double total = 0.0;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        if (!streams[i].videoCopied && seconds[i] > 0.0)
            total += seconds[i];
    return total;
}

std::vector<TitleStreams> AllEncoded(std::size_t count, int32_t audioBitrate) {
    TitleStreams encoded;
    encoded.audioBitrate = audioBitrate;
    return std::vector<TitleStreams>(count, encoded);
}

bool SameRoutes(const std::vector<TitleStreams>& a, const std::vector<TitleStreams>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].videoCopied != b[i].videoCopied)
            return false;
    return true;
}

// The bitrate that fills the disc with the encoded titles of `streams`
// around the copied ones.
FittedDisc Solve(const DiscFitInput& input, const std::vector<TitleStreams>& streams,
                 int64_t ceiling) {
    FittedDisc fit;
    fit.capacityBytes = input.capacityBytes;
    fit.totalSeconds = Total(input.titleSeconds);
    const double encodedSeconds = EncodedSeconds(input.titleSeconds, streams);
    const double beside = BytesBesideEncodedVideo(input.titleSeconds, streams, input.menuPages);
    if (encodedSeconds <= 0.0) {
        // Nothing to fit: the copied titles fit the disc as they are, or not.
        fit.videoBitrate = static_cast<int32_t>(std::max<int64_t>(ceiling, kFitFloorVideoBitrate));
        fit.neededBitrate = fit.videoBitrate;
        fit.atCeiling = true;
        return fit;
    }
    const double target = static_cast<double>(input.capacityBytes) * kFitShare;
    const double needed = (target - beside) * 8.0 / (kPackFactor * encodedSeconds);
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
    return fit;
}

} // namespace

int MenuPagesFor(int titles) {
    return titles > 1 ? (titles + 7) / 8 : 0;
}

int64_t FolderBytes(const std::vector<double>& titleSeconds,
                    const std::vector<TitleStreams>& streams, int32_t videoBitrate, int menuPages) {
    if (titleSeconds.empty() || streams.size() != titleSeconds.size())
        return 0;
    const double bytes = BytesBesideEncodedVideo(titleSeconds, streams, menuPages) +
                         EncodedSeconds(titleSeconds, streams) * kPackFactor * videoBitrate / 8.0;
    return static_cast<int64_t>(std::ceil(bytes));
}

int64_t FittedFolderBytes(const std::vector<double>& titleSeconds, int32_t videoBitrate,
                          int32_t audioBitrate, int menuPages) {
    return FolderBytes(titleSeconds, AllEncoded(titleSeconds.size(), audioBitrate), videoBitrate,
                       menuPages);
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
    const std::size_t count = input.titleSeconds.size();
    const int64_t ceiling =
        std::min<int64_t>(input.mostVideoBitrate, kMaxVideoPlusAudio - input.audioBitrate);
    const auto routesAt = [&](int32_t videoBitrate) {
        if (!input.streams)
            return AllEncoded(count, input.audioBitrate);
        std::vector<TitleStreams> streams;
        streams.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            streams.push_back(input.streams(i, videoBitrate));
        return streams;
    };
    // A title is copied only where the disc's rate allows it, and the rate
    // grows as titles are copied (a copy takes no more than its rate): start
    // from the least rate and follow the routes up until they stay.
    std::vector<TitleStreams> streams = routesAt(kFitFloorVideoBitrate);
    FittedDisc fit;
    for (std::size_t round = 0;; ++round) {
        fit = Solve(input, streams, ceiling);
        if (!input.streams)
            break;
        std::vector<TitleStreams> next = routesAt(fit.videoBitrate);
        const bool settled = SameRoutes(next, streams);
        streams = std::move(next);
        if (settled)
            break;
        if (round > count) {
            // The routes do not settle: the folder is told as the converter
            // writes it at this rate.
            break;
        }
    }
    fit.folderBytes = FolderBytes(input.titleSeconds, streams, fit.videoBitrate, input.menuPages);
    for (std::size_t i = 0; i < count; ++i) {
        if (!streams[i].videoCopied)
            continue;
        ++fit.copiedTitles;
        const double s = input.titleSeconds[i] > 0.0 ? input.titleSeconds[i] : 0.0;
        fit.copiedBytes += static_cast<int64_t>(std::ceil(
            s * kPackFactor *
            static_cast<double>(streams[i].videoBitrate + streams[i].audioBitrate) / 8.0));
    }
    // Copied titles count at their own size: when they are too large for
    // the disc, no rate of the others makes the folder fit.
    if (fit.copiedTitles > 0 && fit.folderBytes > fit.capacityBytes) {
        fit.fits = false;
        fit.neededBitrate = std::min(fit.neededBitrate, 0);
    }
    return fit;
}

} // namespace morvane::converter
