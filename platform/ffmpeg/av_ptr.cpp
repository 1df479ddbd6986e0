/*
 * Allocates FFmpeg frames and packets into owning pointers, throwing std::bad_alloc when
 * allocation returns null, and turns FFmpeg error codes into text.
 */
#include "platform/ffmpeg/av_ptr.h"

#include <new>

extern "C" {
#include <libavutil/error.h>
}

namespace morvane::ffmpeg {

FramePtr AllocFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

PacketPtr AllocPacket() {
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

std::string ErrorText(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return text;
}

} // namespace morvane::ffmpeg
