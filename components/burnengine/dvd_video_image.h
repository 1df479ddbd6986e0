// The DVD-Video image of one VIDEO_TS folder, made by genisoimage (UDF 1.02
// bridge with ISO 9660, DVD-Video file order with VIDEO_TS first): its size
// and a stream of its bytes. genisoimage runs as a child process without a
// shell, on a staging folder that holds the VIDEO_TS folder (through a
// symbolic link) and an empty AUDIO_TS folder, so the image holds exactly
// those two folders whatever else lies beside the user's VIDEO_TS. Staging
// folders that killed writers left behind are removed by the next one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/errors/result.h"
#include "platform/process/process.h"

namespace morvane::burnengine {

inline constexpr int kImageBlockSize = 2048;

// True when `folder` is a directory holding a VIDEO_TS.IFO file (exact name).
[[nodiscard]] bool LooksLikeVideoTsFolder(const std::string& folder);

// A temporary folder laid out for genisoimage; removed with everything in it
// (the link, not what it points to) on destruction.
class StagingFolder {
public:
    static errors::Result<std::unique_ptr<StagingFolder>> Create(const std::string& videoTsFolder);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::string& Root() const { return root_; }       // image root
    const std::string& LogFile() const { return logFile_; } // genisoimage's messages

private:
    StagingFolder() = default;
    std::string base_, root_, logFile_;
    process::UniqueFd lock_; // held while the folder is in use (see leftovers.h)
};

struct ImageTool {
    std::string genisoimage; // program path; empty: looked up on PATH
};

// The arguments genisoimage is run with (without -print-size / output).
std::vector<std::string> ImageToolArguments(const ImageTool& tool, const std::string& label,
                                            const std::string& root);

// The image size in blocks of 2048 bytes, or why genisoimage refuses the
// folder.
errors::Result<int64_t> ImageSizeBlocks(const ImageTool& tool, const std::string& videoTsFolder,
                                        const std::string& label);

// The image bytes as genisoimage writes them into a pipe. The reader takes
// exactly SizeBytes(); Finish tells whether that was the whole, good image.
class ImageStream {
public:
    // Called on the reading thread with the number of bytes delivered so far.
    using Hook = std::function<void(int64_t)>;

    static errors::Result<std::unique_ptr<ImageStream>>
    Open(const ImageTool& tool, const std::string& videoTsFolder, const std::string& label);
    ~ImageStream();
    ImageStream(const ImageStream&) = delete;
    ImageStream& operator=(const ImageStream&) = delete;

    int64_t SizeBytes() const { return sizeBytes_; }
    int64_t SizeBlocks() const { return sizeBytes_ / kImageBlockSize; }
    int64_t BytesDelivered() const { return delivered_.load(); }

    // Fills `buffer` completely unless the image ends (then the rest, and 0 on
    // the next call) or the stream fails or is cancelled (-1).
    [[nodiscard]] long Read(unsigned char* buffer, long size);

    // May be called from any thread; the next Read fails. genisoimage is
    // stopped at once, so that a Read waiting for it returns even when the
    // tool has stalled.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    void SetHook(Hook hook) { hook_ = std::move(hook); }

    // Ends the stream and waits for genisoimage. Good only when every byte of
    // the image was delivered, no more followed and genisoimage succeeded.
    errors::Status Finish();

private:
    ImageStream() = default;
    std::unique_ptr<StagingFolder> staging_;
    std::mutex childMutex_; // Cancel against Finish
    bool reaping_ = false;  // Finish waits for the child: Cancel leaves it alone
    std::optional<process::Child> child_;
    process::UniqueFd fd_;
    int64_t sizeBytes_ = 0;
    std::atomic<int64_t> delivered_{0};
    std::atomic<bool> cancelled_{false};
    bool failed_ = false;
    bool finished_ = false;
    Hook hook_;
};

} // namespace morvane::burnengine
