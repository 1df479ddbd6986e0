/*
 * Runs a device's erase or write on one background thread at a time and reports it as events. Each
 * operation first passes BeginOperation, which refuses while busy_ is set and joins the previous
 * thread. The subclass's Prepare step then runs on the caller's thread and its Do step on the
 * worker. The worker posts a progress event only when the percentage changes, then one final event
 * after busy_ has been cleared. A write's ImageStream is owned by the worker, and CancelWrite
 * reaches it through runningStream_ under streamMutex_.
 */
#include "components/burnengine/device_base.h"

#include <algorithm>

namespace morvane::burnengine {

// Cancels any write and joins the worker. A worker still running at this point would call
// overrides of a subclass already destroyed, which is why subclass destructors call StopWorker
// first as well.
DeviceBase::~DeviceBase() {
    StopWorker();
}

void DeviceBase::Attach(std::shared_ptr<EventQueue> events, int index) {
    events_ = std::move(events);
    index_ = index;
}

std::string DeviceBase::LastError() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

void DeviceBase::SetLastError(std::string text) {
    std::lock_guard lock(errorMutex_);
    lastError_ = std::move(text);
}

void DeviceBase::Post(EventQueue::Event event) {
    // Events are dropped until Attach has given the device a queue.
    if (events_)
        events_->Post(std::move(event));
}

void DeviceBase::StopWorker() {
    CancelWrite();
    if (worker_.joinable())
        worker_.join();
}

bool DeviceBase::BeginOperation() {
    // Only busy_ decides. A thread whose operation has ended may still be running its last lines,
    // so it is joined rather than refused.
    if (busy_.load()) {
        SetLastError("the recorder is busy");
        return false;
    }
    if (worker_.joinable())
        worker_.join(); // the previous operation has ended; its thread is finishing
    return true;
}

bool DeviceBase::EraseDisc(bool bQuickErase, int lWriteSpeedKbs) {
    if (!BeginOperation())
        return false;
    // A refusal here starts no thread and leaves busy_ false.
    if (auto prepared = PrepareErase(bQuickErase, lWriteSpeedKbs); !prepared) {
        SetLastError(prepared.Message());
        return false;
    }
    SetLastError({});
    busy_ = true;
    worker_ = std::thread([this, bQuickErase, lWriteSpeedKbs] {
        int last = -1;
        // Clamps to 0..100 and drops repeats: reports of 40, 40 and 130 post 40 and then 100.
        auto progress = [this, &last](int percent) {
            percent = std::clamp(percent, 0, 100);
            if (percent == last)
                return;
            last = percent;
            Post(EraseStatusEvent{index_, kEraseProgress, percent});
        };
        // No exception leaves the worker: one that comes is the erase's failure.
        errors::Status erased;
        try {
            erased = DoErase(bQuickErase, lWriteSpeedKbs, progress);
        } catch (const std::exception& e) {
            erased = errors::Fail(e.what());
        }
        const bool ok = erased.Ok();
        SetLastError(ok ? std::string() : erased.Message());
        // Cleared before the final event is posted, so IsBusy already reads false when that event
        // arrives. A failed erase reports the last percentage posted, or -1 if none was posted.
        busy_ = false;
        Post(EraseStatusEvent{index_, ok ? kEraseComplete : kEraseFailed, ok ? 100 : last});
    });
    return true;
}

bool DeviceBase::StartWrite(std::unique_ptr<ImageStream> stream, const WriteSettings& settings) {
    if (!stream || !BeginOperation())
        return false;
    if (auto prepared = PrepareWrite(stream->SizeBytes()); !prepared) {
        SetLastError(prepared.Message());
        return false;
    }
    SetLastError({});
    // Reset here, so a CancelWrite made while no write was running does not stop this one.
    cancel_ = false;
    busy_ = true;
    {
        // Published before the thread starts, so CancelWrite can reach the stream at once, even
        // though the worker owns the stream itself.
        std::lock_guard lock(streamMutex_);
        runningStream_ = stream.get();
    }
    worker_ = std::thread([this, stream = std::move(stream), settings]() mutable {
        const int64_t totalBlocks = stream->SizeBlocks();
        int lastPercent = -1;
        int64_t lastBlocks = 0;
        auto event = [&](int status, int percent) {
            WriteStatusEvent e;
            e.lImageID = settings.imageId;
            e.nImageProgress = percent;
            e.lImageBlocksWritten = static_cast<int32_t>(lastBlocks);
            e.lImageTotalBlocks = static_cast<int32_t>(totalBlocks);
            e.nTrackProgress = percent;
            e.lTrackBlocksWritten = e.lImageBlocksWritten;
            e.lTrackTotalBlocks = e.lImageTotalBlocks;
            e.status = status;
            e.bCancel = cancel_.load();
            return e;
        };
        // For example, 512 of 2048 blocks gives 25%. lastBlocks follows every call even when the
        // percentage stays the same.
        auto progress = [&](int64_t written, int64_t total) {
            if (total <= 0)
                return;
            written = std::clamp<int64_t>(written, 0, total);
            int percent = static_cast<int>(written * 100 / total);
            lastBlocks = written;
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            Post(event(kWriteProgress, percent));
        };

        // No exception leaves the worker: one that comes is the write's failure.
        errors::Result<WriteOutcome> outcome = errors::Fail("");
        try {
            outcome = DoWrite(*stream, settings, progress, cancel_);
        } catch (const std::exception& e) {
            outcome = errors::Fail(e.what());
        }
        // Finish runs whatever DoWrite returned, so the image tool is stopped and waited for in
        // every case.
        errors::Status streamDone = stream->Finish();
        {
            // Cleared under the lock before the stream is destroyed, so CancelWrite cannot reach a
            // freed stream.
            std::lock_guard lock(streamMutex_);
            runningStream_ = nullptr;
        }
        const bool finished = outcome && *outcome == WriteOutcome::Finished;
        bool good = finished && streamDone && !cancel_.load();
        // The message is DoWrite's failure or, when DoWrite finished, the stream's failure.
        std::string error = outcome ? std::string() : outcome.Message();
        if (finished && !streamDone)
            error = streamDone.Message();
        errors::Status after;
        try {
            // AfterWrite runs on every outcome. Its failure only replaces the message when the
            // write had been good.
            after = AfterWrite(good, stream->SizeBytes());
        } catch (const std::exception& e) {
            after = errors::Fail(e.what());
        }
        if (!after) {
            if (good)
                error = after.Message();
            good = false;
        }
        // Any cancel request makes the write not good and reports it as ended, with a fixed
        // message that replaces any other reason.
        int status = good ? kWriteFinished : (cancel_.load() ? kWriteEnded : kWriteFailed);
        if (status == kWriteEnded)
            error = "the write was cancelled";
        if (good)
            lastBlocks = totalBlocks;
        SetLastError(good ? std::string() : error);
        // The stream is destroyed before busy_ is cleared, so a following operation cannot overlap
        // its teardown.
        stream.reset();
        busy_ = false;
        Post(event(status, good ? 100 : std::max(lastPercent, 0)));
    });
    return true;
}

void DeviceBase::CancelWrite() {
    // The flag is set even when no write is running; DoWrite sees it through its cancel parameter.
    cancel_ = true;
    std::lock_guard lock(streamMutex_);
    if (runningStream_)
        runningStream_->Cancel();
}

} // namespace morvane::burnengine
