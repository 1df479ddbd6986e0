// Owning handles for FFmpeg objects: every context, frame, packet, filter
// graph, scaler, resampler, sample FIFO and I/O context is released exactly
// once, on every path. One deleter per ownership rule.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace morvane::ffmpeg {

struct InputFormatDeleter {
    void operator()(AVFormatContext* ctx) const noexcept { avformat_close_input(&ctx); }
};

// An output context owns its AVIOContext only while it is open; closing it
// is part of finishing the file (its result matters), so the deleter only
// closes what is still open when something went wrong.
struct OutputFormatDeleter {
    void operator()(AVFormatContext* ctx) const noexcept {
        if (ctx->pb && !(ctx->oformat->flags & AVFMT_NOFILE))
            avio_closep(&ctx->pb);
        avformat_free_context(ctx);
    }
};

struct CodecContextDeleter {
    void operator()(AVCodecContext* ctx) const noexcept { avcodec_free_context(&ctx); }
};

struct FrameDeleter {
    void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};

struct PacketDeleter {
    void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};

struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const noexcept { avfilter_graph_free(&graph); }
};

struct SwrDeleter {
    void operator()(SwrContext* swr) const noexcept { swr_free(&swr); }
};

struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const noexcept { av_audio_fifo_free(fifo); }
};

struct FilterInOutDeleter {
    void operator()(AVFilterInOut* io) const noexcept { avfilter_inout_free(&io); }
};

struct SwsContextDeleter {
    void operator()(SwsContext* sws) const noexcept { sws_freeContext(sws); }
};

// An I/O context opened with avio_open; closing it flushes (callers that care
// about the result close it themselves first).
struct AvioContextDeleter {
    void operator()(AVIOContext* io) const noexcept { avio_closep(&io); }
};

// Codec parameters kept apart from any stream (a copy of what a probe found).
struct CodecParametersDeleter {
    void operator()(AVCodecParameters* par) const noexcept { avcodec_parameters_free(&par); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;
using FilterInOutPtr = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using AvioContextPtr = std::unique_ptr<AVIOContext, AvioContextDeleter>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;

// An AVDictionary of options; whatever the callee leaves in it is freed.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary() { av_dict_free(&dict_); }

    void Set(const char* key, const char* value) { av_dict_set(&dict_, key, value, 0); }
    AVDictionary** Out() { return &dict_; }

private:
    AVDictionary* dict_ = nullptr;
};

// Allocation helpers that throw std::bad_alloc instead of returning null.
[[nodiscard]] FramePtr AllocFrame();
[[nodiscard]] PacketPtr AllocPacket();

// FFmpeg's text for an error code ("Invalid data found when processing input").
[[nodiscard]] std::string ErrorText(int averror);

} // namespace morvane::ffmpeg
