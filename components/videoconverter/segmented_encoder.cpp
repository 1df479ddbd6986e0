/*
 * Splits a picture sequence into Segments that worker threads encode at once, then hands the coded
 * packets back in sequence order. The caller's Push fills the newest segment's queue. Workers,
 * started by the constructor, take segments from waiting_ oldest first, encode each with a fresh
 * encoder from open_, and collect its packets. HandOut, called from Push and Finish, removes
 * finished segments only from the front of inFlight_ and passes their packets through Deliver to
 * sink_. mutex_ guards both deques, the flags and each segment's results, and changed_ wakes both
 * sides. Finish must follow the last Push, or the last segment's packets are never handed out.
 */
#include "components/videoconverter/segmented_encoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <pthread.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;

namespace {

// An FFmpeg call's outcome: a failure naming `what` and FFmpeg's reason.
errors::Status Checked(int ret, const char* what) {
    if (ret < 0)
        return errors::Fail(std::string(what) + ": " + ErrorText(ret));
    return {};
}

} // namespace

SegmentedEncoder::SegmentedEncoder(OpenEncoder open, PacketSink sink, Options options)
    : open_(std::move(open)), sink_(std::move(sink)), options_(options) {
    // Zero or negative counts throw here, before any thread starts.
    if (options_.segmentPictures < 1 || options_.workers < 1)
        throw std::invalid_argument("segmented encoder: no pictures or no workers");
    // As the encoder of the first segment assumes.
    bufferLevel_ = static_cast<double>(options_.bufferBits) * 3.0 / 4.0;
    workers_.reserve(options_.workers);
    // The workers capture `this` and wait on changed_ at once, so the destructor must join them
    // before any member goes away.
    for (int i = 0; i < options_.workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

SegmentedEncoder::~SegmentedEncoder() {
    // Cancel comes first, so that a worker blocked popping a segment's queue wakes up. closing_
    // then lets idle workers return, and the joins can finish.
    Cancel();
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void SegmentedEncoder::Cancel() {
    std::deque<std::shared_ptr<Segment>> segments;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        // The segments are copied under the lock, and their queues are cancelled after it is
        // released.
        segments = inFlight_;
    }
    for (const auto& segment : segments)
        segment->queue.Cancel();
    changed_.notify_all();
}

int64_t SegmentedEncoder::CodedUpTo() const {
    std::lock_guard lock(mutex_);
    int64_t upTo = codedUpTo_;
    // Only the oldest in-flight segment counts, because every picture before it has been coded. If
    // delivered segments reached 143 and the oldest is at 200 while a later one is at 400, the
    // result is 200.
    if (!inFlight_.empty())
        upTo = std::max(upTo, inFlight_.front()->lastCoded);
    return upTo;
}

errors::Status SegmentedEncoder::Push(FramePtr picture) {
    // A full segment is closed only on the next Push or on Finish, so that its worker's Pop ends
    // after its last picture.
    if (filling_ && filling_->count == options_.segmentPictures) {
        filling_->queue.Close();
        filling_.reset();
    }
    if (!filling_) {
        // One segment per worker: the next one waits for the oldest to be done.
        std::unique_lock lock(mutex_);
        // At most one segment per worker is in flight. HandOut takes the mutex itself, so it is
        // released around the call, and the condition is checked again afterwards.
        while (!cancelled_ && inFlight_.size() >= workers_.size()) {
            lock.unlock();
            errors::Result<bool> handed = HandOut(true);
            if (!handed)
                return std::move(handed).Error();
            if (!*handed)
                return {};
            lock.lock();
        }
        if (cancelled_)
            return {};
        // The queue holds a whole segment, so pushing pictures into it does not wait for the
        // worker.
        filling_ = std::make_shared<Segment>(nextPicture_, options_.segmentPictures);
        inFlight_.push_back(filling_);
        waiting_.push_back(filling_);
        changed_.notify_all();
    }
    ++filling_->count;
    ++nextPicture_;
    (void)filling_->queue.Push(std::move(picture));
    // Without waiting, any segments already finished are delivered at once, so packets flow while
    // pictures are still being pushed.
    errors::Result<bool> handed = HandOut(false);
    if (!handed)
        return std::move(handed).Error();
    return {};
}

errors::Status SegmentedEncoder::Finish() {
    if (filling_) {
        filling_->queue.Close();
        filling_.reset();
    }
    // The loop repeats until every in-flight segment is handed out, or Cancel ends it.
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_ || inFlight_.empty())
                return {};
        }
        errors::Result<bool> handed = HandOut(true);
        if (!handed)
            return std::move(handed).Error();
        if (!*handed)
            return {};
    }
}

// Strictly in order: a finished later segment waits behind an unfinished oldest one. It returns
// true when nothing more can be handed out now.
errors::Result<bool> SegmentedEncoder::HandOut(bool wait) {
    for (;;) {
        std::shared_ptr<Segment> oldest;
        {
            std::unique_lock lock(mutex_);
            if (wait)
                changed_.wait(lock, [&] {
                    return cancelled_ || inFlight_.empty() || inFlight_.front()->done;
                });
            if (cancelled_)
                return false;
            if (inFlight_.empty() || !inFlight_.front()->done)
                return true;
            oldest = inFlight_.front();
            inFlight_.pop_front();
        }
        // An exception from a worker is thrown again here, on the caller's thread.
        if (oldest->error)
            std::rethrow_exception(oldest->error);
        if (oldest->failure)
            return *oldest->failure;
        for (PacketPtr& packet : oldest->packets)
            Deliver(packet.get());
        {
            std::lock_guard lock(mutex_);
            codedUpTo_ = std::max(codedUpTo_, oldest->lastCoded);
        }
        if (options_.progress)
            options_.progress(CodedUpTo());
        wait = false; // the next one only if it is done already
    }
}

void SegmentedEncoder::Deliver(AVPacket* packet) {
    // The decoder takes each picture out of its buffer whole, then the
    // buffer fills at the greatest rate until it is full.
    if (options_.bufferBits > 0 && options_.maxRate > 0) {
        // The packet's bits leave the buffer and a shortfall is counted below zero. Then one
        // picture's worth of refill arrives, capped at the buffer size. At 9,000,000 bits per
        // second and 30 pictures per second that is 300,000 bits, so a 50,000-byte packet (400,000
        // bits) drains the buffer.
        bufferLevel_ -= 8.0 * packet->size;
        if (bufferLevel_ < 0.0) {
            ++shortfalls_;
            bufferLevel_ = 0.0;
        }
        bufferLevel_ = std::min(static_cast<double>(options_.bufferBits),
                                bufferLevel_ + options_.maxRate / options_.frameRate);
    }
    sink_(packet);
}

void SegmentedEncoder::Work() {
    (void)pthread_setname_np(pthread_self(), "pm-encode");
    for (;;) {
        std::shared_ptr<Segment> segment;
        {
            std::unique_lock lock(mutex_);
            // A worker also stops on cancellation while segments are still waiting.
            changed_.wait(lock, [&] { return closing_ || cancelled_ || !waiting_.empty(); });
            if (closing_ || cancelled_)
                return;
            segment = waiting_.front();
            waiting_.pop_front();
        }
        errors::Status encoded;
        try {
            encoded = Encode(*segment);
        } catch (...) {
            std::lock_guard lock(mutex_);
            segment->error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // done is set under the lock before changed_ wakes HandOut, so HandOut never sees a
            // half-finished segment.
            segment->done = true;
            if (!encoded)
                segment->failure = std::move(encoded).Error();
            // Nothing more goes into a failed segment.
            if (segment->error || segment->failure)
                segment->queue.Cancel();
        }
        changed_.notify_all();
    }
}

errors::Status SegmentedEncoder::Encode(Segment& segment) {
    errors::Result<CodecContextPtr> opened = open_(segment.first);
    if (!opened)
        return std::move(opened).Error();
    CodecContextPtr encoder = std::move(*opened);
    PacketPtr packet = AllocPacket();
    auto drain = [&]() -> errors::Status {
        for (;;) {
            const int ret = avcodec_receive_packet(encoder.get(), packet.get());
            // EAGAIN means the encoder needs more input. EOF comes only after the flush below.
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return {};
            if (errors::Status coded = Checked(ret, "MPEG-2 encoding failed"); !coded)
                return coded;
            PacketPtr kept = AllocPacket();
            // Moving the reference leaves `packet` empty, so it can be reused by the next receive.
            av_packet_move_ref(kept.get(), packet.get());
            if (kept->pts != AV_NOPTS_VALUE)
                kept->pts += segment.first;
            if (kept->dts != AV_NOPTS_VALUE)
                kept->dts += segment.first;
            std::lock_guard lock(mutex_);
            segment.packets.push_back(std::move(kept));
        }
    };
    // Pop comes back empty once the queue is closed and drained, or cancelled.
    while (auto picture = segment.queue.Pop()) {
        // Each encoder counts from its segment's start: its rate control
        // takes the time stamps for the time the bits were meant to fill.
        const int64_t pts = (*picture)->pts;
        (*picture)->pts -= segment.first;
        // The pts is shifted by the segment's start: picture 150 of a segment that starts at 144
        // goes in as 6, and drain adds the 144 back to its packets.
        if (errors::Status sent = Checked(avcodec_send_frame(encoder.get(), picture->get()),
                                          "MPEG-2 encoding failed");
            !sent)
            return sent;
        // The frame is released as soon as the encoder has it.
        picture->reset();
        if (errors::Status drained = drain(); !drained)
            return drained;
        bool oldest = false;
        {
            std::lock_guard lock(mutex_);
            segment.lastCoded = pts;
            oldest = !inFlight_.empty() && inFlight_.front().get() == &segment;
        }
        // Only the oldest segment moves the sequence on.
        if (oldest && options_.progress)
            options_.progress(pts);
    }
    {
        // A cancelled segment skips the flush and reports success.
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return {};
    }
    // A null frame flushes the encoder. The last drain collects the pictures it was still holding.
    if (errors::Status sent =
            Checked(avcodec_send_frame(encoder.get(), nullptr), "MPEG-2 encoding failed");
        !sent)
        return sent;
    return drain();
}

} // namespace morvane::videoconverter
