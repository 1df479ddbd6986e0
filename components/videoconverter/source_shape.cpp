/*
 * Gives the shape a video picture is shown in: the pixel shape stretches the coded width, and a
 * quarter turn read from the display matrix swaps width and height.
 */
#include "components/videoconverter/source_shape.h"

#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

namespace morvane::videoconverter {

int RotationOf(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    double theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(theta))
        return 0;
    // Wraps theta into one full turn, with angles less than 0.9 degrees under 360 falling just
    // below 0: -90 becomes 270, and 359.5 becomes -0.5, which rounds to 0.
    theta -= 360.0 * std::floor(theta / 360.0 + 0.9 / 360.0);
    const int quarter = static_cast<int>(std::lround(theta / 90.0)) % 4;
    return quarter * 90;
}

double DisplayAspectOf(AVFormatContext* input, int videoIndex) {
    if (!input || videoIndex < 0 || videoIndex >= static_cast<int>(input->nb_streams))
        return 0.0;
    AVStream* stream = input->streams[videoIndex];
    const int width = stream->codecpar->width;
    const int height = stream->codecpar->height;
    if (width <= 0 || height <= 0)
        return 0.0;
    const AVRational pixel = av_guess_sample_aspect_ratio(input, stream, nullptr);
    const double shape = pixel.num > 0 && pixel.den > 0 ? av_q2d(pixel) : 1.0;
    // Example: 720x576 with 16/15 pixels gives 1.333; a 90-degree turn makes it 0.75.
    double aspect = width * shape / height;
    const int rotation = RotationOf(stream);
    if (rotation == 90 || rotation == 270)
        aspect = 1.0 / aspect;
    return aspect;
}

} // namespace morvane::videoconverter
