/*
 * Decides whether a path names a video the converter can take, and gathers its length, display
 * aspect and audio channel count. ProbeSource runs its checks in a fixed order: the file's stat
 * results, then OpenInput, the demuxer name, PickVideoStream, and last DecodesAFrame.
 * DecodesAFrame reads packets and so moves the demuxer's position. Each refusal returns at once
 * with `reason` set and `accepted` still false.
 */
#include "platform/videoconverter/source_probe.h"

#include "platform/videoconverter/source_shape.h"

#include <cstring>

#include <sys/stat.h>

namespace morvane::videoconverter {
namespace {

// Reading stops here if no video frame has decoded yet: the file is then
// refused rather than read to its end.
constexpr int kProbePacketLimit = 2000;

// A stream flagged as an attached picture, such as cover art, holds one still image rather than
// moving video.
bool IsPicture(const AVStream* st) {
    return (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// Demuxers that present something other than moving pictures as video.
bool IsNotAVideoFormat(const AVFormatContext* input) {
    static constexpr const char* kRefused[] = {"tty", "image2", "image2pipe"};
    for (const char* name : kRefused)
        if (std::strcmp(input->iformat->name, name) == 0)
            return true;
    // Any demuxer whose name ends in "_pipe" is refused as well. The length must exceed 5, so a
    // name that is exactly "_pipe" is not matched, and the pointer arithmetic stays inside the
    // string.
    const size_t len = std::strlen(input->iformat->name);
    return len > 5 && std::strcmp(input->iformat->name + len - 5, "_pipe") == 0;
}

bool DecodesAFrame(AVFormatContext* input, int videoIndex) {
    const AVStream* st = input->streams[videoIndex];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return false;
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0)
        return false;
    // With one thread the decoder does not hold frames back for other threads, so a frame can come
    // out soon after its packet.
    dec->thread_count = 1;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return false;
    PacketPtr pkt = AllocPacket();
    FramePtr frame = AllocFrame();
    bool flushed = false;
    // Every packet read counts toward the limit, including those of other streams skipped below. A
    // file whose first 2000 packets give no video frame is refused.
    for (int n = 0; n < kProbePacketLimit && !flushed; ++n) {
        const int ret = av_read_frame(input, pkt.get());
        // At end of file or on a read error, an empty packet flushes the decoder so it gives up
        // any frame it still holds. The loop then makes one last receive attempt and stops.
        if (ret < 0) {
            avcodec_send_packet(dec.get(), nullptr);
            flushed = true;
        } else if (pkt->stream_index != videoIndex) {
            av_packet_unref(pkt.get());
            continue;
        } else {
            avcodec_send_packet(dec.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
        // The first frame received decides the answer. Only a frame with positive width and height
        // counts as decoded.
        if (avcodec_receive_frame(dec.get(), frame.get()) == 0)
            return frame->width > 0 && frame->height > 0;
    }
    return false;
}

} // namespace

// The interrupt callback, when given, is copied into the context before opening. If stream info
// cannot be found, `out` still owns the context but AVERROR_INVALIDDATA is returned.
int OpenInput(const std::string& path, InputFormatPtr& out, const AVIOInterruptCB* interrupt) {
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx)
        return AVERROR(ENOMEM);
    if (interrupt)
        ctx->interrupt_callback = *interrupt;
    Dictionary options;
    // The whitelist limits every protocol the demuxer opens, including ones a playlist names, to
    // local files.
    options.Set("protocol_whitelist", "file");
    // "file:" keeps a name such as "concat:a|b" or "http:..." a plain file name.
    const std::string url = "file:" + path;
    const int ret = avformat_open_input(&ctx, url.c_str(), nullptr, options.Out());
    if (ret < 0)
        return ret; // avformat_open_input frees ctx on failure
    out.reset(ctx);
    return avformat_find_stream_info(ctx, nullptr) < 0 ? AVERROR_INVALIDDATA : 0;
}

int PickVideoStream(const AVFormatContext* input) {
    int best = -1;
    int64_t bestArea = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || IsPicture(st))
            continue;
        if (!avcodec_find_decoder(st->codecpar->codec_id))
            continue;
        // Streams without a decoder never get here. A 1920x1080 stream scores 2073600, while a
        // 720x576 stream marked default scores 414720 plus 2^40 and wins. On equal scores the
        // earlier stream stays, since only a strictly larger score replaces it.
        int64_t area = int64_t{st->codecpar->width} * st->codecpar->height;
        if (st->disposition & AV_DISPOSITION_DEFAULT)
            area += int64_t{1} << 40;
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int PickAudioStream(const AVFormatContext* input) {
    int first = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        // Streams without a decoder or without a positive sample rate are passed over. The first
        // default stream ends the search; otherwise the first usable one is kept.
        if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO ||
            !avcodec_find_decoder(st->codecpar->codec_id) || st->codecpar->sample_rate <= 0)
            continue;
        if (st->disposition & AV_DISPOSITION_DEFAULT)
            return static_cast<int>(i);
        if (first < 0)
            first = static_cast<int>(i);
    }
    return first;
}

double SourceDuration(const AVFormatContext* input) {
    // Container duration is in AV_TIME_BASE units, so 90000000 gives 90.0 seconds. Otherwise each
    // stream's duration is scaled by its own time base, e.g. 900000 at 1/90000 gives 10.0 seconds,
    // and the longest one is taken.
    if (input->duration > 0 && input->duration != AV_NOPTS_VALUE)
        return static_cast<double>(input->duration) / AV_TIME_BASE;
    double longest = 0.0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
            const double d = static_cast<double>(st->duration) * av_q2d(st->time_base);
            if (d > longest)
                longest = d;
        }
    }
    return longest;
}

SourceInfo ProbeSource(const std::string& path) {
    SourceInfo info;
    struct stat st {};
    // An empty path is refused here without calling stat.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        info.reason = "the file cannot be found";
        return info;
    }
    // Folders, devices and pipes are refused: reading them could block or never end.
    if (!S_ISREG(st.st_mode)) {
        info.reason = "not a regular file";
        return info;
    }
    if (st.st_size == 0) {
        info.reason = "the file is empty";
        return info;
    }
    InputFormatPtr input;
    if (OpenInput(path, input) < 0) {
        info.reason = "not a media file FFmpeg can read";
        return info;
    }
    if (IsNotAVideoFormat(input.get())) {
        info.reason = "not a video file";
        return info;
    }
    const int video = PickVideoStream(input.get());
    if (video < 0) {
        info.reason = "the file has no video stream";
        return info;
    }
    // These fields are filled before decoding is tried, so a file refused for an undecodable
    // stream still reports them.
    info.duration = SourceDuration(input.get());
    info.displayAspect = DisplayAspectOf(input.get(), video);
    const int audio = PickAudioStream(input.get());
    // Stays 0 when no usable audio stream exists.
    if (audio >= 0)
        info.audioChannels = input->streams[audio]->codecpar->ch_layout.nb_channels;
    if (!DecodesAFrame(input.get(), video)) {
        info.reason = "the video stream cannot be decoded";
        return info;
    }
    info.accepted = true;
    return info;
}

} // namespace morvane::videoconverter
