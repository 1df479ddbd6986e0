// What every device of the engine shares: the background thread that erases
// or writes, the busy state, and the events it posts when it progresses and
// when it ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "components/burnengine/device.h"
#include "components/burnengine/dvd_video_image.h"
#include "components/burnengine/event_queue.h"
#include "platform/errors/result.h"

namespace morvane::burnengine {

struct WriteSettings {
    int32_t imageId = 0;
    bool underrunProtection = true;
};

class DeviceBase : public IDeviceX {
public:
    ~DeviceBase() override;

    int GetDeviceIndex() const override { return index_; }
    bool EraseDisc(bool bQuickErase, int lWriteSpeedKbs) final;
    bool IsBusy() const final { return busy_.load(); }
    std::string LastError() const final;

    // Called by the engine when the device joins it.
    void Attach(std::shared_ptr<EventQueue> events, int index);

    // Called by the data image: takes the image stream and writes it in the
    // background. False (nothing started) when the disc cannot take it.
    bool StartWrite(std::unique_ptr<ImageStream> stream, const WriteSettings& settings);
    // Asks a running write to stop; it then ends with status "ended".
    void CancelWrite();

protected:
    // How a write that did not fail ended; a failure comes as its reason.
    enum class WriteOutcome { Finished, Cancelled };
    using EraseProgress = std::function<void(int percent)>;
    using WriteProgress = std::function<void(int64_t blocksWritten, int64_t totalBlocks)>;

    // On the caller's thread: may the erase start? If not, why.
    virtual errors::Status PrepareErase(bool quick, int speedKbs) = 0;
    // On the worker thread: erase; good when the disc is now blank.
    virtual errors::Status DoErase(bool quick, int speedKbs, const EraseProgress& progress) = 0;
    // On the caller's thread: may a write of `sizeBytes` start? If not, why.
    virtual errors::Status PrepareWrite(int64_t sizeBytes) = 0;
    // On the worker thread: write the stream; `cancel` turns true on request.
    virtual errors::Result<WriteOutcome> DoWrite(ImageStream& stream, const WriteSettings& settings,
                                                 const WriteProgress& progress,
                                                 const std::atomic<bool>& cancel) = 0;
    // On the worker thread, after the stream has been checked: `good` tells
    // whether the whole image was written. A failure turns the write into one.
    virtual errors::Status AfterWrite(bool good, int64_t sizeBytes) {
        (void)good, (void)sizeBytes;
        return {};
    }

    void SetLastError(std::string text);
    // Every subclass calls this first in its destructor, so that no worker
    // runs into a half-destroyed device.
    void StopWorker();

private:
    bool BeginOperation(); // false when busy; joins a finished worker
    void Post(EventQueue::Event event);

    std::shared_ptr<EventQueue> events_;
    int index_ = 0;
    std::atomic<bool> busy_{false};
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    mutable std::mutex errorMutex_;
    std::string lastError_;
    std::mutex streamMutex_;
    ImageStream* runningStream_ = nullptr;
};

} // namespace morvane::burnengine
