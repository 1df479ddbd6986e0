// A source file opened for demuxing: its own descriptor and the FFmpeg
// format context that reads through it.
#pragma once

#include <atomic>
#include <string>

#include "platform/ffmpeg/av_ptr.h"
#include "components/videoconverter/file_io.h"
#include "components/videoconverter/stream_snapshot.h"

namespace morvane::videoconverter {

class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    // The context goes before the descriptor it reads from.
    ~SourceFile() { format_.reset(); }

    // Opens `path` (bytes, exactly as given; a regular file only) and reads
    // its header and stream information. What the file refers to can only
    // be a local file, never the network. `stop` (may be null) makes reading give up at
    // once. With `known` (what an earlier look at the same file found) the
    // streams are not read ahead again when the file still matches it.
    // Throws nothing; returns 0 or a negative FFmpeg error code.
    [[nodiscard]] int Open(const std::string& path, const std::atomic<bool>* stop = nullptr,
                           const StreamSnapshot* known = nullptr);

    [[nodiscard]] AVFormatContext* get() const { return format_.get(); }
    AVFormatContext* operator->() const { return format_.get(); }

private:
    static int Interrupted(void* opaque);

    FileIo io_;
    ffmpeg::InputFormatPtr format_;
};

} // namespace morvane::videoconverter
