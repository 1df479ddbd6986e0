#include "components/videoconverter/codec_setup.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <thread>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;

int ErrnoOf(int averror) {
    return averror < 0 && averror > -4096 ? -averror : 0;
}

errors::Status AvStatus(int ret, const std::string& what) {
    if (ret >= 0)
        return {};
    if (ret == AVERROR(ENOMEM))
        throw std::bad_alloc();
    return errors::Fail(what + ": " + ErrorText(ret));
}

errors::Result<CodecContextPtr> OpenDecoder(const AVStream* st, int threads) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return errors::Fail("no decoder for the source's stream");
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        throw std::bad_alloc();
    if (errors::Status taken = AvStatus(avcodec_parameters_to_context(ctx.get(), st->codecpar),
                                        "bad stream parameters");
        !taken)
        return std::move(taken).Error();
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (errors::Status opened =
            AvStatus(avcodec_open2(ctx.get(), codec, nullptr), "cannot open the decoder");
        !opened)
        return std::move(opened).Error();
    return ctx;
}

int VideoDecoderThreads() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(cores + 2, 16u));
}

int VideoEncoderWorkers(const DvdFormat& f) {
    if (f.constantRate)
        return 1;
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

errors::Result<CodecContextPtr> OpenVideoEncoder(const DvdFormat& f, int64_t segmentStart) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec)
        return errors::Fail("this FFmpeg has no MPEG-2 video encoder");
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        throw std::bad_alloc();
    ctx->width = f.width;
    ctx->height = f.height;
    ctx->framerate = {f.frameRate.num, f.frameRate.den};
    ctx->time_base = {f.frameRate.den, f.frameRate.num};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->sample_aspect_ratio = {f.sampleAspect.num, f.sampleAspect.den};
    ctx->bit_rate = f.videoBitrate;
    ctx->rc_max_rate = f.constantRate ? f.videoBitrate : f.videoMaxRate;
    // At a constant rate the encoder pads pictures that need fewer bits.
    ctx->rc_min_rate = f.constantRate ? f.videoBitrate : 0;
    ctx->rc_buffer_size = f.vbvBufferBits;
    ctx->gop_size = f.gopSize;
    // No B-pictures. FFmpeg's own choice of them (b_strategy 1) took none on
    // any camera-like clip, not even on a smooth pan, for 6-9 % more
    // encoding time; always two of them lost 0.1-0.4 dB on grainy and clean
    // clips for 0.4 dB on the pan.
    ctx->max_b_frames = 0;
    // The linear quantiser, down to its finest step. FFmpeg stops it one
    // step short by default, which leaves about 40 % of the bitrate unspent on
    // clean pictures (4-5 dB). The non-linear scale reaches as far, but
    // FFmpeg weighs its mode and motion decisions as if its steps were
    // twice as coarse: 0.1-0.3 dB lost on grainy pictures. 10-bit DC and
    // the intra VLC table measured nothing on clean pictures and cost
    // 0.1 dB on grainy ones.
    ctx->qmin = 1;
    ctx->color_range = AVCOL_RANGE_MPEG;
    ctx->color_primaries = f.pal ? AVCOL_PRI_BT470BG : AVCOL_PRI_SMPTE170M;
    ctx->color_trc = f.pal ? AVCOL_TRC_GAMMA28 : AVCOL_TRC_SMPTE170M;
    ctx->colorspace = f.pal ? AVCOL_SPC_BT470BG : AVCOL_SPC_SMPTE170M;
    Dictionary options;
    if (segmentStart < 0) {
        ctx->thread_count = 2;
        ctx->thread_type = FF_THREAD_SLICE;
    } else {
        ctx->thread_count = 1;
        // The time codes of the groups of pictures run on across segments.
        options.Set("timecode_frame_start", std::to_string(segmentStart).c_str());
        // A later segment cannot know what the one before it left in the
        // decoder's buffer; it counts on half of it.
        if (segmentStart > 0)
            ctx->rc_initial_buffer_occupancy = f.vbvBufferBits / 2;
    }
    // The rate control's own floor, in its units, at the same finest step.
    options.Set("lmin", std::to_string(FF_QP2LAMBDA).c_str());
    if (errors::Status opened = AvStatus(avcodec_open2(ctx.get(), codec, options.Out()),
                                         "cannot open the MPEG-2 encoder");
        !opened)
        return std::move(opened).Error();
    return ctx;
}

} // namespace morvane::videoconverter
