// Reading back the program streams the menu steps write, with libavformat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ffmpeg/av_ptr.h"

namespace morvane::authoring::menus::test {

// One stream's codec parameters as found when the file was opened, plus the timestamp of each of
// its packets; a packet without a timestamp holds AV_NOPTS_VALUE.
struct StreamInfo {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    std::vector<int64_t> pts; // of every packet, in file order, 90 kHz
};

struct MediaInfo {
    bool opened = false;
    std::vector<StreamInfo> streams;
};

// Returns opened false, with no streams, when the file cannot be opened or its stream info cannot
// be found. The "file:" prefix makes libavformat read the path with its file protocol, so a colon
// in the name is not taken as another protocol.
inline MediaInfo ProbeMedia(const std::string& path) {
    MediaInfo info;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
        return info;
    }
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
    // Reads packets until av_read_frame fails or the file ends. A packet whose stream index lies
    // outside the list made above is skipped, and each packet is unreferenced so the one packet
    // can be reused.
    while (av_read_frame(context.get(), packet.get()) >= 0) {
        if (packet->stream_index >= 0 &&
            static_cast<size_t>(packet->stream_index) < info.streams.size()) {
            info.streams[packet->stream_index].pts.push_back(packet->pts);
        }
        av_packet_unref(packet.get());
    }
    return info;
}

} // namespace morvane::authoring::menus::test
