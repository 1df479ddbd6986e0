/*
 * Runs decoded video frames through an FFmpeg filter graph that is built only when the first frame
 * arrives, because the graph's input needs that frame's size, pixel format and aspect. Push builds
 * the graph on its first call and then hands each frame to the buffer source. Close marks the end
 * of input at a given timestamp. Pull drains the buffersink. The fields graph_, source_ and sink_
 * change together: a failed build clears all three, so the next Push tries a fresh build.
 */
#include "components/videoconverter/video_filter.h"

#include <cstdio>
#include <new>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace morvane::videoconverter {

VideoFilter::VideoFilter(const DvdFormat& format, AVRational timeBase, VideoSourceFacts facts,
                         int threads)
    : format_(format), timeBase_(timeBase), facts_(facts), threads_(threads) {}

errors::Status VideoFilter::Build(const AVFrame* first) {
    // The first frame's own size, aspect and interlacing replace whatever the constructor's facts
    // held for these fields.
    facts_.width = first->width;
    facts_.height = first->height;
    facts_.sampleAspect = {first->sample_aspect_ratio.num, first->sample_aspect_ratio.den};
    facts_.interlaced = first->interlaced_frame != 0;
    // Only BT.709 counts as HD colours for certain; an unmarked stream is judged by size, so
    // 1280x720 gives true (720 > 576), while 720x576 and 1024x576 give false.
    switch (first->colorspace) {
    case AVCOL_SPC_BT709:
        facts_.hdColours = true;
        break;
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_RESERVED:
        facts_.hdColours = first->height > 576 || first->width > 1024;
        break;
    default:
        facts_.hdColours = false;
        break;
    }

    // Allocation failure is thrown rather than returned as a Status, unlike the filter errors
    // below.
    graph_.reset(avfilter_graph_alloc());
    if (!graph_)
        throw std::bad_alloc();
    graph_->nb_threads = threads_;

    char args[256];
    // An unknown sample aspect (0/1) becomes 1/1, so the buffer source is never given a zero pixel
    // aspect.
    const AVRational sar =
        first->sample_aspect_ratio.num > 0 ? first->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", first->width,
                  first->height, first->format, timeBase_.num, timeBase_.den, sar.num, sar.den);
    // Both filter contexts belong to graph_ and are freed with it; source_ and sink_ only point
    // into it.
    int ret = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args,
                                           nullptr, graph_.get());
    if (ret < 0)
        return errors::Fail("cannot create the video filter input: " + ErrorText(ret));
    ret = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr,
                                       nullptr, graph_.get());
    if (ret < 0)
        return errors::Fail("cannot create the video filter output: " + ErrorText(ret));

    FilterInOutPtr outputs(avfilter_inout_alloc());
    FilterInOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs)
        throw std::bad_alloc();
    // "outputs" describes the open output of the "in" source and "inputs" the open input of the
    // "out" sink, so the parsed chain is linked between them.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;

    const std::string chain = VideoFilterChain(facts_, format_);
    // avfilter_graph_parse_ptr takes the lists and hands back the parts it did not link, so they
    // are released first and the leftovers are owned again right after, to be freed on every path.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    ret = avfilter_graph_parse_ptr(graph_.get(), chain.c_str(), &in, &out, nullptr);
    FilterInOutPtr leftIn(in);
    FilterInOutPtr leftOut(out);
    if (ret < 0)
        return errors::Fail("cannot build the video filters (" + chain + "): " + ErrorText(ret));
    // Format negotiation happens here; until it succeeds the graph can take no frames.
    ret = avfilter_graph_config(graph_.get(), nullptr);
    if (ret < 0)
        return errors::Fail("cannot configure the video filters: " + ErrorText(ret));
    return {};
}

errors::Status VideoFilter::Push(AVFrame* frame) {
    if (!graph_) {
        if (errors::Status built = Build(frame); !built) {
            // A graph half built takes no frames.
            graph_.reset();
            // Both pointers pointed into the graph just freed, so they are cleared with it.
            source_ = sink_ = nullptr;
            av_frame_unref(frame);
            return built;
        }
    }
    // With KEEP_REF the source takes its own reference, and the unref below empties the caller's
    // frame whether or not the push succeeded.
    const int ret = av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_unref(frame);
    if (ret < 0)
        return errors::Fail("video filtering failed: " + ErrorText(ret));
    return {};
}

errors::Status VideoFilter::Close(int64_t endPts) {
    // Without a graph no frame was ever taken, so there is nothing to flush and closing succeeds.
    if (!graph_)
        return {};
    // AV_BUFFERSRC_FLAG_PUSH sends the end of stream through the filters at once, so the remaining
    // frames can be pulled right after.
    const int ret = av_buffersrc_close(source_, endPts, AV_BUFFERSRC_FLAG_PUSH);
    if (ret < 0)
        return errors::Fail("video filtering failed at the end: " + ErrorText(ret));
    return {};
}

errors::Result<bool> VideoFilter::Pull(AVFrame* out) {
    if (!graph_)
        return false;
    const int ret = av_buffersink_get_frame(sink_, out);
    // Both "needs more input" and "ended" give false; the caller tells them apart by whether Close
    // has been called.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
        return false;
    if (ret < 0)
        return errors::Fail("video filtering failed: " + ErrorText(ret));
    return true;
}

} // namespace morvane::videoconverter
