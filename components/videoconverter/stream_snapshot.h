// What reading ahead in a file (avformat_find_stream_info, which decodes
// pictures) found out about its streams, kept so that the same file opens
// again without reading ahead.
#pragma once

#include <memory>
#include <vector>

#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

class StreamSnapshot {
public:
    // Null when the container adds streams as it goes (its streams cannot
    // be known from its header alone) or memory runs out.
    [[nodiscard]] static std::shared_ptr<const StreamSnapshot> Take(const AVFormatContext* input);

    // Fills a freshly opened `input` (header read, nothing else) with what
    // was found; false when its streams differ from those found before.
    [[nodiscard]] bool ApplyTo(AVFormatContext* input) const;

private:
    struct Stream {
        ffmpeg::CodecParametersPtr parameters;
        AVRational timeBase{0, 1};
        AVRational averageRate{0, 1};
        AVRational realRate{0, 1};
        AVRational sampleAspect{0, 1};
        int64_t start = 0;
        int64_t duration = 0;
        int64_t frames = 0;
    };

    std::vector<Stream> streams_;
    int64_t start_ = 0;
    int64_t duration_ = 0;
    int64_t bitRate_ = 0;
};

} // namespace morvane::videoconverter
