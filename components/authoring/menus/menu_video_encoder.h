// Turns a menu page's still picture into the short MPEG-2 program stream that
// becomes the menu's video: twelve identical frames, no audio.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace morvane::authoring::menus {

inline constexpr int kMenuVideoFrames = 12;

// Presentation timestamp (90 kHz) of frame `k` of a menu video:
// trunc(k * 90000 / F), F = 25 for PAL and 30000/1001 for NTSC.
int64_t MenuFrameTimestamp(int k, bool isPal);

// The video standard and picture shape of a menu, which follow the disc's
// titles: a menu and the titles of one titleset share their attributes.
struct MenuVideoFormat {
    bool isPal = false;
    bool wide = true; // 16:9; else 4:3
};

// The shape of an MPEG-2 video file: true for 16:9 (aspect code 3), false for
// 4:3 (code 2), read from its first sequence header; nullopt when the file
// holds none in its first megabyte or cannot be read.
std::optional<bool> ReadWideAspect(const std::string& path);

// Encodes the picture at `picturePath` (any still picture FFmpeg decodes) into
// a DVD program stream at `outputPath`, scaled to 720 x 576 (PAL) or 720 x 480
// (NTSC), that a DVD player and dvdauthor take as it is: the DVD aspect code,
// the DVD video rate limit (9.8 Mbit/s) and buffer (224 KiB) in its sequence
// header, the DVD mux rate (10.08 Mbit/s) in its packs. Both paths are used
// literally. Returns 0 on success; 1 on any failure (with the reason in
// `error` when given) or when `stop` became true between two frames, and
// then no file is left at `outputPath`.
[[nodiscard]] int EncodeMenuVideo(const std::string& picturePath, const std::string& outputPath,
                                  MenuVideoFormat format, const std::atomic<bool>* stop = nullptr,
                                  std::string* error = nullptr);

} // namespace morvane::authoring::menus
