/*
 * Routes FFmpeg's library messages through a process-wide callback that formats each message and
 * passes it to the sink held in one static Route, guarded by its mutex. The constructor stores the
 * sink and options under the lock before installing the callback. The destructor restores FFmpeg's
 * default callback before clearing the sink.
 */
#include "platform/ffmpeg/av_log_route.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

extern "C" {
#include <libavutil/log.h>
}

namespace morvane::ffmpeg {

namespace {

struct Route {
    std::mutex mutex;
    AvLogSink sink;
    bool alsoToStandardError = false;
    // av_log_format_line2 updates this between calls, so a message continuing a line gets no
    // second prefix; every thread shares it, hence the lock.
    int printPrefix = 1; // FFmpeg's state: whether the next text starts a line
};

Route& TheRoute() {
    static Route route;
    return route;
}

extern "C" void Forward(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level())
        return;
    Route& route = TheRoute();
    std::lock_guard<std::mutex> hold(route.mutex);
    char text[2048];
    va_list copy;
    // Formatting works on a copy, leaving FFmpeg's argument list untouched.
    va_copy(copy, args);
    const int length =
        av_log_format_line2(context, level, format, copy, text, sizeof text, &route.printPrefix);
    va_end(copy);
    if (length <= 0)
        return;
    // The returned length is that of the untruncated message, so it is capped to the buffer: a
    // 3000-character message gives 2047.
    const std::string_view message(text,
                                   std::min<size_t>(static_cast<size_t>(length), sizeof text - 1));
    // No exception may cross back into FFmpeg's C code.
    try {
        if (route.sink)
            route.sink(level, message);
    } catch (...) {
        // A sink that fails loses the message; FFmpeg's thread goes on.
    }
    if (route.alsoToStandardError) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fflush(stderr);
    }
}

} // namespace

AvLogRoute::AvLogRoute(AvLogSink sink, bool alsoToStandardError) {
    Route& route = TheRoute();
    {
        std::lock_guard<std::mutex> hold(route.mutex);
        route.sink = std::move(sink);
        route.alsoToStandardError = alsoToStandardError;
        // Resetting to 1 makes the first routed message start a fresh line.
        route.printPrefix = 1;
    }
    av_log_set_callback(Forward);
}

AvLogRoute::~AvLogRoute() {
    av_log_set_callback(av_log_default_callback);
    Route& route = TheRoute();
    // Taking the lock waits for a message already being delivered.
    std::lock_guard<std::mutex> hold(route.mutex);
    route.sink = nullptr;
}

} // namespace morvane::ffmpeg
