// Filling a disc: the video bitrate that makes the DVD-Video folder of a set
// of titles as large as the disc allows, and the size that folder will have.
//
// The folder's size is modelled from what the video converter and dvdauthor
// write at a constant video rate: the video and AC-3 streams, the program
// stream's packs (2048 bytes, each with its headers) and navigation packs,
// the menus and the information files. The bitrate is chosen so the folder
// fills kFitShare of the disc (1 % is left for the model's error), within
// the DVD's limits: at most the preset's video bitrate and the legal peak
// (video and audio together kMaxVideoPlusAudio), at least kFitFloorVideoBitrate,
// below which the titles are too long for the disc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace morvane::converter {

// The share of the disc a fitted folder fills.
inline constexpr double kFitShare = 0.99;
// The least video bitrate a fitted disc is given (bits per second).
inline constexpr int32_t kFitFloorVideoBitrate = 2000000;
// Video and audio together on a DVD, as the video converter holds them.
inline constexpr int64_t kMaxVideoPlusAudio = 9500000;
// One megabyte of a disc's capacity.
inline constexpr int64_t kDiscMegabyte = 1000000;

// How a title's streams are written (bits per second): its video copied
// from a DVD-ready source at the source's own rate, or encoded at the
// disc's; its sound as the converter writes it.
struct TitleStreams {
    bool videoCopied = false;
    int64_t videoBitrate = 0; // when copied: the most the copy takes
    int64_t audioBitrate = 0;
};
// How title `index` is written when the disc's video is held at
// `videoBitrate` (a source is copied only where that rate allows it).
using TitleStreamsAt = std::function<TitleStreams(std::size_t index, int32_t videoBitrate)>;

struct DiscFitInput {
    int64_t capacityBytes = 0;
    std::vector<double> titleSeconds; // each title's length
    int32_t audioBitrate = 0;         // bits per second
    int32_t mostVideoBitrate = 0;     // the preset's ceiling (bits per second)
    int menuPages = 0;
    // Empty: every title encoded, with audioBitrate. Otherwise the copied
    // titles count at their own size and the others share the rest.
    TitleStreamsAt streams;
};

struct FittedDisc {
    bool fits = true;          // false: even the floor bitrate is too much
    int32_t videoBitrate = 0;  // the chosen bitrate (the floor when !fits)
    int32_t neededBitrate = 0; // what would exactly fill the disc (may be out of range)
    bool atCeiling = false;    // the titles are too short to fill the disc
    double totalSeconds = 0.0; // the titles' total length
    int64_t folderBytes = 0;   // the folder's size at videoBitrate
    int64_t capacityBytes = 0; // the disc's
    int copiedTitles = 0;      // titles whose video is copied
    int64_t copiedBytes = 0;   // what their streams take in the folder
};

[[nodiscard]] FittedDisc FitToDisc(const DiscFitInput& input);

// The size of the DVD-Video folder of these titles at a constant video
// bitrate, in bytes.
[[nodiscard]] int64_t FittedFolderBytes(const std::vector<double>& titleSeconds,
                                        int32_t videoBitrate, int32_t audioBitrate, int menuPages);

// The same for titles written as `streams` says (encoded video at
// `videoBitrate`, copied video at its own rate).
[[nodiscard]] int64_t FolderBytes(const std::vector<double>& titleSeconds,
                                  const std::vector<TitleStreams>& streams, int32_t videoBitrate,
                                  int menuPages);

// How far a folder may run over its model: at a constant rate (a filled
// disc), and at an average rate, where the encoder of each segment of a
// title may spend its buffer beyond the rate.
inline constexpr double kConstantRateMargin = 0.015;
inline constexpr double kAverageRateMargin = 0.025;

// The most the folder of a filled disc takes: its model with the margin,
// never more than the disc when the titles fit it (the rate keeps them
// below).
[[nodiscard]] int64_t MaximumFittedBytes(const FittedDisc& fit);

// The most the folder takes whose titles' streams (video and sound as
// written, with their packs) come to `streamBytes`: those with the margin,
// and what the folder holds beside them (information files, menus, each
// title's start and end).
[[nodiscard]] int64_t MaximumFolderBytes(int64_t streamBytes,
                                         const std::vector<double>& titleSeconds, int menuPages);

// The menu pages a disc of `titles` titles gets: none for one title, one
// page per eight titles otherwise (the simple text menu's layout).
[[nodiscard]] int MenuPagesFor(int titles);

} // namespace morvane::converter
