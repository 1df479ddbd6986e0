/*
 * Keeps one conversion session behind a mutex: the accepted source from open, the requested video
 * and audio formats, the time interval and the running Conversion. A caller opens a file, sets
 * formats and interval, calls save, then polls progress. Save and close both end any running
 * conversion first. Every public member takes the lock for the fields it touches.
 */
#include "platform/videoconverter/transcoder.h"

#include <algorithm>

namespace morvane::videoconverter {

// Destroying the object cancels a conversion that is still running.
Transcoder::~Transcoder() {
    close();
}

bool Transcoder::open(const std::string& path) {
    // The probe runs before the lock is taken, so other calls are not held up while the file is
    // read.
    SourceInfo info = probeSource(path);
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
    // A refused file clears the source, so a later save fails with "no video file is open" even
    // after an earlier open succeeded.
    source_ = info_.accepted ? path : std::string();
    return info_.accepted;
}

std::string Transcoder::refusal() const {
    std::lock_guard lock(mutex_);
    return info_.reason;
}

double Transcoder::duration() const {
    std::lock_guard lock(mutex_);
    return info_.accepted ? info_.duration : 0.0;
}

void Transcoder::setVideoFormat(const VideoRequest& request) {
    std::lock_guard lock(mutex_);
    video_ = request;
}

void Transcoder::setAudioFormat(const AudioRequest& request) {
    std::lock_guard lock(mutex_);
    audio_ = request;
}

void Transcoder::setTimeInterval(double start, double end) {
    std::lock_guard lock(mutex_);
    // (−3, 10) gives start 0 and end 10. (5, 3) gives start 5 and end −1, which stands for no end.
    start_ = start > 0.0 ? start : 0.0;
    end_ = end > start_ ? end : -1.0;
}

DvdFormat Transcoder::resolvedLocked() const {
    return resolveDvdFormat(video_, audio_, info_.audioChannels);
}

DvdFormat Transcoder::outputFormat() const {
    std::lock_guard lock(mutex_);
    return resolvedLocked();
}

std::optional<std::string> Transcoder::save(const std::string& output) {
    // close() takes the lock itself, so it runs before this one. Any earlier conversion is
    // cancelled even when this save then fails.
    close();
    std::lock_guard lock(mutex_);
    startError_.clear();
    if (source_.empty())
        startError_ = "no video file is open";
    else if (output.empty())
        startError_ = "no output file given";
    if (!startError_.empty())
        return startError_;
    ConversionJob job;
    job.source = source_;
    job.output = output;
    job.format = resolvedLocked();
    job.start = start_;
    job.end = end_;
    double length = info_.duration;
    // Duration 120, start 10, end 60 gives 50, and end −1 gives 110. With an unknown duration of
    // 0.0 and end 60 it also gives 50. A start beyond the length gives 0.
    if (end_ > start_ && (length <= 0.0 || end_ < length))
        length = end_;
    job.expectedLength = length > start_ ? length - start_ : 0.0;
    try {
        conversion_ = std::make_unique<Conversion>(std::move(job));
    } catch (const std::exception& e) {
        startError_ = std::string("cannot start the conversion: ") + e.what();
        return startError_;
    }
    return std::nullopt;
}

Transcoder::Progress Transcoder::progress() const {
    std::lock_guard lock(mutex_);
    Progress p;
    // A start failure outranks any conversion. It lasts until the next save clears it, even across
    // close().
    if (!startError_.empty()) {
        p.state = State::Failed;
        p.error = startError_;
        return p;
    }
    if (!conversion_)
        return p;
    const ConversionStatus s = conversion_->status();
    p.processed = s.processed;
    p.error = s.error;
    p.errorNumber = s.errorNumber;
    switch (s.state) {
    case ConversionStatus::State::Running:
        p.state = State::Running;
        break;
    case ConversionStatus::State::Done:
        p.state = State::Done;
        break;
    case ConversionStatus::State::Failed:
        p.state = State::Failed;
        break;
    case ConversionStatus::State::Cancelled:
        p.state = State::Cancelled;
        break;
    }
    return p;
}

void Transcoder::close() {
    std::unique_ptr<Conversion> running;
    {
        std::lock_guard lock(mutex_);
        // The conversion is moved out under the lock but cancelled and destroyed outside it, so
        // progress() and the setters are not blocked while it stops.
        running = std::move(conversion_);
    }
    if (running)
        running->cancel();
    // `running` keeps its final state only until here; after close() there
    // is no conversion to report on.
}

} // namespace morvane::videoconverter
