// Copying a DVD-ready source into the program stream as it is: its MPEG-2
// video untouched, and its sound too where that is DVD-ready (else the sound
// is encoded). The copy is watched picture by picture and given up, with the
// reason, as soon as the stream breaks a rule of the disc
// (stream_copy_rules.h); the run then encodes instead. The copy itself is
// done by the run's stages (Conversion::Pipeline::CopyAll in stream_copy.cpp).
#pragma once

#include <cstdint>

namespace morvane::videoconverter {

// Whether a copied sound frame starting at `start` (relative to the first
// picture shown) and lasting `duration` (0: unknown) is still playing when
// the first picture shows.
[[nodiscard]] bool SoundReachesPictures(int64_t start, int64_t duration);

} // namespace morvane::videoconverter
