// One conversion run: source file to DVD program stream, on threads of its
// own. Reading and decoding, filtering and scaling, and encoding and
// multiplexing are three stages joined by short queues, so they work at the
// same time while memory stays flat whatever the length of the source.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "components/videoconverter/dvd_format.h"
#include "components/videoconverter/file_io.h"
#include "components/videoconverter/stream_snapshot.h"
#include "platform/errors/result.h"

namespace morvane::videoconverter {

struct ConversionJob {
    std::string source;
    std::string output; // final name; written under a temporary name beside it
    DvdFormat format;
    double start = 0.0;          // seconds of the source skipped
    double end = -1.0;           // seconds of the source where the output stops; < 0: the end
    double expectedLength = 0.0; // seconds the output will last (0 when unknown); caps progress
    // A DVD-ready video stream is copied untouched rather than encoded.
    bool allowCopy = true;
    // What an earlier look at the source found (may be null).
    std::shared_ptr<const StreamSnapshot> streams;
};

struct ConversionStatus {
    enum class State { Running, Done, Failed, Cancelled };
    State state = State::Running;
    double processed = 0.0; // seconds of the source converted, never decreasing
    std::string error;      // when Failed
    int errorNumber = 0;    // when Failed: the system's errno value behind it, 0 when none
    // Once ended: how the streams were written ("video copied, sound
    // copied", or "video encoded: " and why the video could not be copied).
    std::string route;
};

class Conversion {
public:
    // Starts the work at once.
    explicit Conversion(ConversionJob job);
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    // Cancels what still runs and waits for it.
    ~Conversion();

    // Asks the work to stop and returns at once; the unfinished output is
    // deleted now. Harmless once the work has ended.
    void RequestStop();
    // Waits at most `limit` for the work to end; true when it has.
    [[nodiscard]] bool WaitFor(std::chrono::milliseconds limit);
    // RequestStop, then waits for the work's threads however long they take.
    void Cancel();

    [[nodiscard]] ConversionStatus Status() const;

private:
    struct Pipeline;
    // How an attempt that did not fail ended: how the streams were written,
    // or why copying them was given up (the file is then of no use).
    struct Attempt {
        std::string route;
        std::optional<std::string> refusal;
    };
    void Run();
    // One attempt into a new file: copying the streams, or encoding them. A
    // failure leaves the errno value behind it in failureNumber_.
    [[nodiscard]] errors::Result<Attempt> RunOnce(FileIo& file, bool copy);

    ConversionJob job_;
    std::atomic<bool> cancel_{false};
    std::atomic<double> processed_{0.0};
    mutable std::mutex mutex_;
    ConversionStatus::State state_ = ConversionStatus::State::Running;
    std::string error_;
    int errorNumber_ = 0;
    int failureNumber_ = 0;      // of the last attempt that failed; the run's own thread only
    Pipeline* active_ = nullptr; // the run's stages, while they exist
    std::string temporary_;      // the output under its hidden name, while it exists
    std::string route_;
    bool finished_ = false;
    std::condition_variable ended_;
    std::thread worker_;
};

} // namespace morvane::videoconverter
