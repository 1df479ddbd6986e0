// Where FFmpeg's library messages go. By default FFmpeg prints them on
// standard error, where they break into a program's own output; routed, each
// message (as FFmpeg formats it, "[mpeg @ 0x...] text") goes to a sink of
// the program's choice, and to standard error as well only when asked.
//
// FFmpeg calls the route from any thread; the sink is called under a lock,
// one message at a time. Messages above FFmpeg's log level
// (av_log_get_level) are dropped, as FFmpeg itself does.
#pragma once

#include <functional>
#include <string_view>

namespace morvane::ffmpeg {

// Receives one formatted message (usually ending in a line break) and its
// FFmpeg level (AV_LOG_ERROR, AV_LOG_WARNING ...).
using AvLogSink = std::function<void(int level, std::string_view text)>;

// Routes FFmpeg's messages to `sink` (none: dropped) and, when
// `alsoToStandardError`, to standard error as well, while it lives; then
// FFmpeg prints them as before. One route at a time per process.
class AvLogRoute {
public:
    AvLogRoute(AvLogSink sink, bool alsoToStandardError);
    ~AvLogRoute();
    AvLogRoute(const AvLogRoute&) = delete;
    AvLogRoute& operator=(const AvLogRoute&) = delete;
};

} // namespace morvane::ffmpeg
