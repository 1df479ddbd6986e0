/*
 * Works out where a source picture sits inside the DVD frame and builds the libavfilter chain
 * string that puts it there. FitPicture compares the displayed source shape with the frame's
 * display aspect, shrinks one side to an even size while the other stays full, and centres the
 * picture on even offsets. VideoFilterChain finds that shape from the rotation and pixel shape,
 * calls FitPicture, and joins its filters with commas in a fixed order: deinterlace, an early or
 * late fps, rotation, scale, pixel format, colour matrix, padding and pixel shape.
 */
#include "components/videoconverter/picture_fit.h"

#include <cmath>
#include <cstdio>

namespace morvane::videoconverter {
namespace {

// Shapes closer than this to the frame's are filled edge to edge.
constexpr double kAspectTolerance = 0.01;

// Rounds to the nearest even number by halving, rounding, then doubling, with 2 as the floor:
// 359.9 gives 360, and 0.4 gives 0, which becomes 2.
int EvenAtLeastTwo(double value) {
    int v = static_cast<int>(std::lround(value / 2.0)) * 2;
    return v < 2 ? 2 : v;
}

} // namespace

PictureFit FitPicture(double sourceAspect, const DvdFormat& format) {
    PictureFit fit{format.width, format.height, 0, 0};
    const double frameAspect =
        static_cast<double>(format.displayAspect.num) / format.displayAspect.den;
    // The negated comparison also catches NaN. Zero, negative, NaN or infinite shapes leave the
    // picture filling the whole frame.
    if (!(sourceAspect > 0.0) || !std::isfinite(sourceAspect))
        return fit;
    // With a 720x480 frame shown at 4:3 and a 16:9 source, the ratio is 1.333, so the height
    // becomes 480 / 1.333 = 360 (letterbox). A 1:1 source gives 0.75, so the width becomes 540
    // (pillarbox).
    const double ratio = sourceAspect / frameAspect;
    if (ratio > 1.0 + kAspectTolerance) {
        fit.height = EvenAtLeastTwo(format.height / ratio);
    } else if (ratio < 1.0 - kAspectTolerance) {
        fit.width = EvenAtLeastTwo(format.width * ratio);
    }
    // Rounding to even can exceed the frame side by one step, so both sides are capped here.
    if (fit.width > format.width)
        fit.width = format.width;
    if (fit.height > format.height)
        fit.height = format.height;
    // Half the margin, rounded down to an even number: (480 - 360) / 4 * 2 = 60. A margin of 6
    // gives 2 above and 4 below.
    fit.x = (format.width - fit.width) / 4 * 2;
    fit.y = (format.height - fit.height) / 4 * 2;
    return fit;
}

std::string VideoFilterChain(const VideoSourceFacts& source, const DvdFormat& format) {
    std::string chain;
    auto add = [&chain](const std::string& filter) {
        if (!chain.empty())
            chain += ',';
        chain += filter;
    };
    char buf[256];

    if (source.interlaced)
        add("yadif=mode=send_frame:deint=interlaced");

    // Frames the new rate drops are dropped before scaling, frames it repeats
    // are repeated after it, so that no frame is scaled for nothing.
    const double outRate = static_cast<double>(format.frameRate.num) / format.frameRate.den;
    std::snprintf(buf, sizeof buf, "fps=fps=%d/%d:start_time=0", format.frameRate.num,
                  format.frameRate.den);
    const std::string fps = buf;
    // The 0.1% slack keeps rates like 30000/1001 and 29.97 from counting as a drop. An unknown
    // rate of 0 never drops, so fps goes last.
    const bool dropsFrames = source.frameRate > outRate * 1.001;
    if (dropsFrames)
        add(fps);

    int width = source.width;
    int height = source.height;
    // Unknown (0/1) or malformed pixel shapes count as square.
    double pixel = source.sampleAspect.num > 0 && source.sampleAspect.den > 0
                       ? static_cast<double>(source.sampleAspect.num) / source.sampleAspect.den
                       : 1.0;
    switch (source.rotation) {
    case 90:
        add("transpose=clock");
        break;
    case 180:
        add("hflip,vflip");
        break;
    case 270:
        add("transpose=cclock");
        break;
    default:
        break;
    }
    // A quarter turn swaps the sides and turns the pixel shape upside down. A half turn keeps
    // both.
    if (source.rotation == 90 || source.rotation == 270) {
        std::swap(width, height);
        pixel = 1.0 / pixel;
    }
    // A 720x480 source with 32/27 pixels gives 720 * 1.185 / 480 = 1.778. Zero height gives 0,
    // which FitPicture turns into a full frame.
    const double sourceAspect = height > 0 ? width * pixel / height : 0.0;
    const PictureFit fit = FitPicture(sourceAspect, format);

    std::snprintf(buf, sizeof buf, "scale=w=%d:h=%d:flags=bicubic:out_range=tv", fit.width,
                  fit.height);
    add(buf);
    add("format=yuv420p");
    // HD colours become SD colours on the small picture: the matrix changes,
    // primaries and transfer stay. Exact, and far cheaper than converting
    // inside the scaler.
    if (source.hdColours)
        add("colorspace=ispace=bt709:space=bt470bg:iprimaries=bt709:primaries=bt709:"
            "itrc=bt709:trc=bt709:irange=tv:range=tv:fast=1");
    // Padding is added only when the scaled picture is smaller than the frame.
    if (fit.width != format.width || fit.height != format.height) {
        std::snprintf(buf, sizeof buf, "pad=w=%d:h=%d:x=%d:y=%d:color=black", format.width,
                      format.height, fit.x, fit.y);
        add(buf);
    }
    std::snprintf(buf, sizeof buf, "setsar=sar=%d/%d", format.sampleAspect.num,
                  format.sampleAspect.den);
    add(buf);
    if (!dropsFrames)
        add(fps);
    return chain;
}

} // namespace morvane::videoconverter
