// The shape of a source's picture as it is shown: width / height after the
// pixel shape and the rotation a phone recorded.
#pragma once

#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

// Clockwise turn, in degrees, that shows the picture upright (0, 90, 180, 270).
[[nodiscard]] int RotationOf(const AVStream* stream);

// Width / height of stream `videoIndex` as shown; 0.0 when its size is unknown.
[[nodiscard]] double DisplayAspectOf(AVFormatContext* input, int videoIndex);

} // namespace morvane::videoconverter
