/*
 * Keeps one converter's settings and state behind a single mutex and hands a snapshot of them to a
 * Conversion when saving. Open probes the file outside the lock and then stores what it found. The
 * setters only store requests; ResolvedLocked and CopyAllowedLocked turn them into the DVD format
 * and the copy decision at Save, or when asked. Save stops any earlier conversion first. Close
 * takes the running conversion out under the lock and stops it outside the lock, so a slow stop
 * never blocks other callers.
 */
#include "components/videoconverter/transcoder.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace morvane::videoconverter {
namespace {

// How long Close waits for a conversion to stop before leaving it to end
// in the background.
constexpr std::chrono::milliseconds kStopWait{250};

} // namespace

Transcoder::~Transcoder() {
    Close();
}

errors::Status Transcoder::Open(const std::string& path) {
    // Probing may read much of the file, so it runs before the lock is taken; until its result is
    // stored, other callers see the previous source.
    SourceInfo info = ProbeSource(path);
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
    // A refused file also clears the previous source, so a following Save fails with "no video
    // file is open" instead of converting the old file.
    source_ = info_.accepted ? path : std::string();
    if (!info_.accepted)
        return errors::Fail(info_.reason);
    return {};
}

std::string Transcoder::Refusal() const {
    std::lock_guard lock(mutex_);
    return info_.reason;
}

double Transcoder::Duration() const {
    std::lock_guard lock(mutex_);
    return info_.accepted ? info_.duration : 0.0;
}

double Transcoder::DisplayAspect() const {
    std::lock_guard lock(mutex_);
    return info_.accepted ? info_.displayAspect : 0.0;
}

void Transcoder::SetVideoFormat(const VideoRequest& request) {
    std::lock_guard lock(mutex_);
    video_ = request;
}

void Transcoder::SetAudioFormat(const AudioRequest& request) {
    std::lock_guard lock(mutex_);
    audio_ = request;
}

void Transcoder::SetStreamCopy(bool allowed) {
    std::lock_guard lock(mutex_);
    streamCopy_ = allowed;
}

void Transcoder::SetTimeInterval(double start, double end) {
    std::lock_guard lock(mutex_);
    // Example: (5, 3) keeps start 5 and sets end to -1, meaning up to the source's end; a negative
    // start becomes 0.
    start_ = start > 0.0 ? start : 0.0;
    end_ = end > start_ ? end : -1.0;
}

DvdFormat Transcoder::ResolvedLocked() const {
    return ResolveDvdFormat(video_, audio_, info_.audioChannels);
}

DvdFormat Transcoder::OutputFormat() const {
    std::lock_guard lock(mutex_);
    return ResolvedLocked();
}

bool Transcoder::CopyAllowedLocked() const {
    // Copying applies only to the whole source: any start after 0, or any end after the start,
    // turns it off.
    return streamCopy_ && info_.mpeg2Video && !(start_ > 0.0 || end_ > start_);
}

WrittenRates Transcoder::OutputRates() const {
    std::lock_guard lock(mutex_);
    CopySource source;
    source.mpeg2Video = info_.accepted && info_.mpeg2Video;
    source.sequence = info_.sequence;
    source.sound = info_.sound;
    source.fileBytes = info_.fileBytes;
    source.seconds = info_.duration;
    // Without an open source nothing counts as copied, so the rates are those of encoding.
    return EstimateWrittenRates(source, ResolvedLocked(),
                                source_.empty() ? false : CopyAllowedLocked());
}

errors::Status Transcoder::Save(const std::string& output) {
    // Close runs before the lock is taken because it takes the lock itself and may wait for the
    // old conversion.
    Close();
    std::lock_guard lock(mutex_);
    // The failure of an earlier attempt is cleared, so CurrentProgress reports only this one.
    startError_.clear();
    if (source_.empty())
        startError_ = "no video file is open";
    else if (output.empty())
        startError_ = "no output file given";
    if (!startError_.empty())
        return errors::Fail(startError_);
    ConversionJob job;
    job.source = source_;
    job.output = output;
    job.format = ResolvedLocked();
    job.start = start_;
    job.end = end_;
    double length = info_.duration;
    // Example: a 600 s source with start 30 and end 90 expects 60 s. With end 900 it expects 570
    // s. With an unknown length (0) and end 90 it expects 60 s.
    if (end_ > start_ && (length <= 0.0 || end_ < length))
        length = end_;
    job.expectedLength = length > start_ ? length - start_ : 0.0;
    // What the look at Open found is used only for the file as it was then.
    struct stat st {};
    // A failed stat or a changed file identity leaves job.streams unset.
    if (::stat(source_.c_str(), &st) == 0 && FileIdentity::Of(st) == info_.file)
        job.streams = info_.streams;
    job.allowCopy = CopyAllowedLocked();
    try {
        // A constructor that throws is reported like the checks above: through the returned
        // failure and through CurrentProgress.
        conversion_ = std::make_unique<Conversion>(std::move(job));
    } catch (const std::exception& e) {
        startError_ = std::string("cannot start the conversion: ") + e.what();
        return errors::Fail(startError_);
    }
    return {};
}

Transcoder::Progress Transcoder::CurrentProgress() const {
    std::lock_guard lock(mutex_);
    Progress p;
    // A start failure is checked first; after a failed Save, conversion_ is null because Close
    // already took it.
    if (!startError_.empty()) {
        p.state = State::Failed;
        p.error = startError_;
        return p;
    }
    // No conversion was started, or Close took it away: the state stays Idle.
    if (!conversion_)
        return p;
    const ConversionStatus s = conversion_->Status();
    p.processed = s.processed;
    p.error = s.error;
    p.errorNumber = s.errorNumber;
    p.route = s.route;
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

void Transcoder::SetBackgroundHold(std::function<Hold()> hold) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(hold);
}

void Transcoder::Close() {
    std::unique_ptr<Conversion> running;
    std::function<Hold()> hold;
    {
        std::lock_guard lock(mutex_);
        // The conversion and the hold are moved out under the lock, so stopping happens without
        // the lock and a concurrent Save finds an empty slot.
        running = std::move(conversion_);
        hold = hold_;
    }
    if (!running)
        return;
    running->RequestStop();
    // A conversion that stops within kStopWait is destroyed here, when `running` leaves scope.
    if (running->WaitFor(kStopWait))
        return;
    // Stuck in the system (a hung network share, a stalled device): its
    // output is already gone; the threads end on their own.
    try {
        // The hold is taken before the thread starts and released only after the conversion is
        // destroyed, so what it keeps alive lasts as long as the background work does.
        std::thread([running = std::move(running), held = hold ? hold() : Hold()]() mutable {
            running.reset();
            held.reset();
        }).detach();
    } catch (const std::system_error&) {
        // With no thread available, destroying the conversion here blocks until it ends.
        running.reset(); // no thread to spare: wait here after all
    }
}

} // namespace morvane::videoconverter
