// The converter as a plain class: open a source, choose the DVD output
// format, convert in the background while the caller polls, stop on request.
// Every method may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "components/videoconverter/conversion.h"
#include "components/videoconverter/dvd_format.h"
#include "components/videoconverter/source_probe.h"
#include "components/videoconverter/stream_copy_rules.h"
#include "platform/errors/result.h"

namespace morvane::videoconverter {

class Transcoder {
public:
    enum class State { Idle, Running, Done, Failed, Cancelled };

    struct Progress {
        State state = State::Idle;
        double processed = 0.0; // seconds of the source converted so far
        std::string error;      // when Failed
        int errorNumber = 0;    // when Failed: errno value behind it, 0 when none
        // When Done: how the streams were written ("video copied, sound
        // copied", "video encoded: " and why the video was not copied, ...).
        std::string route;
    };

    Transcoder() = default;
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;
    ~Transcoder();

    // Opens the file when it holds a video stream that decodes; else the
    // failure tells why (Refusal() tells it too). A refused file leaves no
    // source open.
    [[nodiscard]] errors::Status Open(const std::string& path);
    [[nodiscard]] std::string Refusal() const;
    // Length of the open source in seconds; 0.0 when unknown or none is open.
    [[nodiscard]] double Duration() const;
    // Width / height of the open source's picture as shown; 0.0 when
    // unknown or none is open.
    [[nodiscard]] double DisplayAspect() const;

    // Stored and applied at the next save().
    void SetVideoFormat(const VideoRequest& request);
    void SetAudioFormat(const AudioRequest& request);
    // Whether a DVD-ready video stream is copied untouched (the default) or
    // encoded like any other.
    void SetStreamCopy(bool allowed);
    // Limits the next conversions to [start, end) seconds of the source;
    // end <= start means up to the end.
    void SetTimeInterval(double start, double end);
    // The format the next save() writes, for the open source.
    [[nodiscard]] DvdFormat OutputFormat() const;
    // The most bits per second the next save() writes for each stream of
    // the open source, by the route it takes (copied or encoded).
    [[nodiscard]] WrittenRates OutputRates() const;

    // Starts converting the open source into `output` and returns at once;
    // a running conversion is stopped first. A failure to start is also
    // reported by CurrentProgress() as Failed, with the same text.
    [[nodiscard]] errors::Status Save(const std::string& output);
    [[nodiscard]] Progress CurrentProgress() const;
    // Stops a running conversion and deletes its output. Returns within a
    // fraction of a second whatever the conversion is doing: work held up in
    // a read or write the system does not let go of ends in the background.
    void Close();

    // What keeps the code of the conversion loaded while such work ends in
    // the background (the component's library lock); released when it ends.
    using Hold = std::shared_ptr<void>;
    void SetBackgroundHold(std::function<Hold()> hold);

private:
    DvdFormat ResolvedLocked() const;
    bool CopyAllowedLocked() const;

    mutable std::mutex mutex_;
    std::string source_;
    SourceInfo info_;
    VideoRequest video_;
    AudioRequest audio_;
    double start_ = 0.0;
    double end_ = -1.0;
    bool streamCopy_ = true;
    std::unique_ptr<Conversion> conversion_;
    std::string startError_;
    std::function<Hold()> hold_;
};

} // namespace morvane::videoconverter
