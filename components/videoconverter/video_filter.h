// The video filter graph: decoded source frames in, DVD frames out. The
// graph is built from the first frame, whose size and format it needs.
#pragma once

#include "components/videoconverter/dvd_format.h"
#include "components/videoconverter/picture_fit.h"
#include "platform/errors/result.h"
#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;

class VideoFilter {
public:
    // `timeBase` is that of the frames pushed; `facts` holds what the stream
    // tells in advance (rotation, nominal rate); the rest comes from the first frame.
    VideoFilter(const DvdFormat& format, AVRational timeBase, VideoSourceFacts facts, int threads);

    // Takes the frame's data (the first frame builds the graph).
    [[nodiscard]] errors::Status Push(AVFrame* frame);
    // No more frames: the output lasts until `endPts` (in the push time base).
    [[nodiscard]] errors::Status Close(int64_t endPts);
    // Next output frame, pts counted in frames of the DVD rate; false when
    // more input is needed or the output has ended.
    [[nodiscard]] errors::Result<bool> Pull(AVFrame* out);

    [[nodiscard]] bool Started() const { return graph_ != nullptr; }

private:
    [[nodiscard]] errors::Status Build(const AVFrame* first);

    DvdFormat format_;
    AVRational timeBase_;
    VideoSourceFacts facts_;
    int threads_;
    FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
};

} // namespace morvane::videoconverter
