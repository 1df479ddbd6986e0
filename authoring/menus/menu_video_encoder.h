// Turns a menu page's still picture into the short MPEG-2 program stream that
// becomes the menu's video: twelve identical frames, no audio.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::authoring::menus {

inline constexpr int kMenuVideoFrames = 12;

// Presentation timestamp (90 kHz) of frame `k` of a menu video:
// trunc(k * 90000 / F), F = 25 for PAL and 30000/1001 for NTSC.
int64_t MenuFrameTimestamp(int k, bool isPal);

// Encodes the picture at `picturePath` (any still picture FFmpeg decodes) into
// a DVD program stream at `outputPath`, scaled to 720 x 576 (PAL) or 720 x 480
// (NTSC). Both paths are used literally. Returns 0 on success; 1 on any
// failure, and then no file is left at `outputPath`.
[[nodiscard]] int EncodeMenuVideo(const std::string& picturePath, const std::string& outputPath,
                                  bool isPal);

} // namespace morvane::authoring::menus
