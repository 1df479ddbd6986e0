// Reading back the program streams the menu steps write, with libavformat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ffmpeg/av_ptr.h"
#include "tests/components/authoring/menus/png_reader.h"

namespace morvane::authoring::menus::test {

// The codec parameters of one stream as libavformat reports them, plus the timestamps of the
// packets read for it.
struct StreamInfo {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    std::vector<int64_t> pts; // of every packet, in file order, 90 kHz
};

// opened is false, and streams empty, when the file could not be opened or its stream information
// could not be found.
struct MediaInfo {
    bool opened = false;
    std::vector<StreamInfo> streams;
};

// Opens the path through the file: protocol so that nothing in it is read as a protocol prefix,
// then records each stream's parameters and reads every packet to the end, storing its pts under
// its stream index. Packets whose index falls outside the list are skipped, and a pts can be
// AV_NOPTS_VALUE for packets without a timestamp.
inline MediaInfo ProbeMedia(const std::string& path) {
    MediaInfo info;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
        return info;
    }
    // From here the wrapper owns the context, so every early return closes the input.
    const morvane::ffmpeg::InputFormatPtr context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0) {
        return info;
    }
    info.opened = true;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters* p = context->streams[i]->codecpar;
        info.streams.push_back({p->codec_type, p->codec_id, p->width, p->height, {}});
    }
    const morvane::ffmpeg::PacketPtr packet = morvane::ffmpeg::AllocPacket();
    while (av_read_frame(context.get(), packet.get()) >= 0) {
        if (packet->stream_index >= 0 &&
            static_cast<size_t>(packet->stream_index) < info.streams.size()) {
            info.streams[packet->stream_index].pts.push_back(packet->pts);
        }
        // Unreferencing each packet lets the one allocation be reused for the next read.
        av_packet_unref(packet.get());
    }
    return info;
}

// The first picture of the video stream in `path`, converted to 0xFFRRGGBB
// pixels as a player shows it; an empty picture (width 0) when there is none.
inline Picture DecodeFirstPicture(const std::string& path) {
    Picture picture;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
        return picture;
    }
    const morvane::ffmpeg::InputFormatPtr context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0) {
        return picture;
    }
    // Picks the video stream the library ranks best; with no video stream the empty picture is
    // returned.
    const int stream = av_find_best_stream(context.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return picture;
    }
    const AVCodecParameters* parameters = context->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    morvane::ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    // A missing decoder, a failed allocation, a failed parameter copy or a failed open all give
    // the empty picture.
    if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return picture;
    }
    const morvane::ffmpeg::PacketPtr packet = morvane::ffmpeg::AllocPacket();
    const morvane::ffmpeg::FramePtr frame = morvane::ffmpeg::AllocFrame();
    // Asks for a frame first; EAGAIN means the decoder needs input, so the next packet is sent if
    // it belongs to the chosen stream and dropped otherwise. At end of file a null packet starts
    // draining, after which receive gives either a buffered frame or an end code that returns the
    // empty picture.
    for (;;) {
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0) {
            break;
        }
        if (received != AVERROR(EAGAIN)) {
            return picture; // the end, or an error, before any picture
        }
        if (av_read_frame(context.get(), packet.get()) < 0) {
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == stream) {
            avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
    }
    // Converts to BGRA at the same size; that byte order makes each 32-bit pixel read 0xFFRRGGBB
    // on a little-endian machine.
    const morvane::ffmpeg::SwsContextPtr convert(sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!convert) {
        return picture;
    }
    picture.width = frame->width;
    picture.height = frame->height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(picture.pixels.data()), nullptr, nullptr,
                          nullptr};
    // One packed plane of four bytes per pixel with no row padding: a width of 720 gives a stride
    // of 2880 bytes.
    int strides[4] = {picture.width * 4, 0, 0, 0};
    sws_scale(convert.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return picture;
}

} // namespace morvane::authoring::menus::test
