// Files read and written by the converter through descriptors of its own,
// handed to FFmpeg as I/O contexts. The path is bytes, opened exactly as
// given (no protocol or URL reading); a source must be a regular file when
// it is opened, so a name swapped for a pipe or a device cannot block the
// reader. A stop request makes every further read and write fail at once.
#pragma once

#include <atomic>
#include <string>

extern "C" {
#include <libavformat/avio.h>
}

namespace morvane::videoconverter {

class FileIo {
public:
    FileIo() = default;
    FileIo(const FileIo&) = delete;
    FileIo& operator=(const FileIo&) = delete;
    FileIo(FileIo&& other) noexcept;
    FileIo& operator=(FileIo&& other) noexcept;
    ~FileIo();

    // Opens a regular file for reading; 0 or a negative FFmpeg error code
    // (AVERROR(EINVAL) for something that is not a regular file).
    [[nodiscard]] int OpenForReading(const std::string& path, const std::atomic<bool>* stop);
    // Creates a new empty file beside `output` under a hidden name nobody
    // uses, for writing; 0 or a negative FFmpeg error code.
    [[nodiscard]] int CreateBeside(const std::string& output, const std::atomic<bool>* stop);

    // The I/O context (owned here), null before a successful open.
    [[nodiscard]] AVIOContext* Context() const { return context_; }
    // Name of the file created by CreateBeside.
    [[nodiscard]] const std::string& Path() const { return path_; }
    // Writes what the context still buffers; 0 or a negative error code.
    [[nodiscard]] int Flush();

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int Write(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    int Attach(bool writing);
    void Release() noexcept;

    int fd_ = -1;
    std::string path_;
    const std::atomic<bool>* stop_ = nullptr;
    AVIOContext* context_ = nullptr;
};

} // namespace morvane::videoconverter
