// Where the source picture goes inside the DVD frame: scaled to keep its
// shape, centred, the rest black (letterbox or pillarbox). Never stretched.
#pragma once

#include <string>

#include "components/videoconverter/dvd_format.h"

namespace morvane::videoconverter {

struct PictureFit {
    int width = 0; // scaled picture
    int height = 0;
    int x = 0; // offset of the picture inside the frame
    int y = 0;
};

// `sourceAspect` is the shape of the source as displayed (width / height,
// after rotation and pixel shape).
[[nodiscard]] PictureFit FitPicture(double sourceAspect, const DvdFormat& format);

// Everything the video filter chain depends on, taken from the first decoded frame.
struct VideoSourceFacts {
    int width = 0;
    int height = 0;
    Rational sampleAspect{0, 1}; // 0/1 when unknown (square pixels assumed)
    int rotation = 0;            // clockwise degrees to turn the picture upright: 0, 90, 180, 270
    bool interlaced = false;
    bool hdColours = false; // BT.709 matrix (stated, or assumed from an HD frame size)
    double frameRate = 0.0; // nominal source rate; 0 when unknown
};

// The libavfilter chain from a decoded source frame to a DVD frame:
// deinterlacing, rotation, frame rate, scaling with BT.601 colours, padding
// and the pixel shape that makes the encoder write the display aspect.
[[nodiscard]] std::string VideoFilterChain(const VideoSourceFacts& source, const DvdFormat& format);

} // namespace morvane::videoconverter
