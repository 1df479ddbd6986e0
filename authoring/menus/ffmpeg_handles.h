// Owning handles for the FFmpeg objects the menu video encoder uses.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace morvane::authoring::menus {

struct AvCodecContextDeleter {
    void operator()(AVCodecContext* c) const noexcept { avcodec_free_context(&c); }
};
struct AvFrameDeleter {
    void operator()(AVFrame* f) const noexcept { av_frame_free(&f); }
};
struct AvPacketDeleter {
    void operator()(AVPacket* p) const noexcept { av_packet_free(&p); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* s) const noexcept { sws_freeContext(s); }
};
struct AvioContextDeleter {
    void operator()(AVIOContext* io) const noexcept { avio_closep(&io); }
};
// An input context opened with avformat_open_input.
struct AvInputDeleter {
    void operator()(AVFormatContext* f) const noexcept { avformat_close_input(&f); }
};
// An output context from avformat_alloc_output_context2; its pb is closed by
// the owner before (with error checking), so only a still-open one is closed here.
struct AvOutputDeleter {
    void operator()(AVFormatContext* f) const noexcept {
        if (f->pb != nullptr && !(f->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&f->pb);
        }
        avformat_free_context(f);
    }
};

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using AvioContextPtr = std::unique_ptr<AVIOContext, AvioContextDeleter>;
using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputDeleter>;
using AvOutputPtr = std::unique_ptr<AVFormatContext, AvOutputDeleter>;

} // namespace morvane::authoring::menus
