/*
 * Wraps a file descriptor in an FFmpeg AVIOContext whose read, write and seek callbacks are the
 * static members below, each reaching its FileIo through the context's opaque pointer.
 * OpenForReading or CreateBeside first releases whatever the object held, opens the descriptor,
 * then calls Attach to build the context around a 256 KiB buffer. The optional stop flag is
 * checked before every read and write system call, turning a stop into AVERROR_EXIT. Moves hand
 * the descriptor and context to the new object and point opaque at it, so the callbacks never
 * reach a moved-from object.
 */
#include "components/videoconverter/file_io.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace morvane::videoconverter {
namespace {

// Size of the context buffer in both directions; for writing it is also the minimum packet size,
// so data leaves in whole buffers.
constexpr int kBufferSize = 256 * 1024;

} // namespace

// The moved-from object keeps fd -1 and a null context, so its destructor closes and frees
// nothing.
FileIo::FileIo(FileIo&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)),
      stop_(std::exchange(other.stop_, nullptr)), context_(std::exchange(other.context_, nullptr)) {
    // Callbacks find their object through opaque, which must now name this object, not the one
    // moved from.
    if (context_)
        context_->opaque = this;
}

FileIo& FileIo::operator=(FileIo&& other) noexcept {
    if (this != &other) {
        // Closes this object's own file and context before taking over, so neither leaks.
        Release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        stop_ = std::exchange(other.stop_, nullptr);
        context_ = std::exchange(other.context_, nullptr);
        if (context_)
            context_->opaque = this;
    }
    return *this;
}

FileIo::~FileIo() {
    Release();
}

// Can be called any number of times: avio_context_free nulls context_ and fd_ is reset to -1. The
// caller owns the context's buffer, so it is freed before the context.
void FileIo::Release() noexcept {
    if (context_) {
        av_freep(&context_->buffer);
        avio_context_free(&context_);
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int FileIo::Attach(bool writing) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer)
        return AVERROR(ENOMEM);
    // A reading context gets only Read and a writing one only Write; both can seek.
    context_ = avio_alloc_context(buffer, kBufferSize, writing ? 1 : 0, this,
                                  writing ? nullptr : &FileIo::Read,
                                  writing ? &FileIo::Write : nullptr, &FileIo::Seek);
    // On failure the buffer is not yet owned by any context, so it is freed here.
    if (!context_) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    // The program stream muxer marks a flush point after every 2 KiB pack;
    // the file is written in whole buffers all the same, as nothing reads it
    // before it is finished. A write per pack cost 0.2 CPU-seconds more per
    // 450 MB written, some 2 s on a full disc.
    if (writing)
        context_->min_packet_size = kBufferSize;
    return 0;
}

int FileIo::OpenForReading(const std::string& path, const std::atomic<bool>* stop) {
    Release();
    stop_ = stop;
    // Not blocking on the open itself: a pipe put in the file's place would
    // otherwise wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0)
        return AVERROR(errno);
    struct stat st {};
    // Anything but a regular file is refused with EINVAL and its descriptor closed.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Release();
        return AVERROR(EINVAL);
    }
    // The file is known to be regular now, so blocking reads are restored; a failed fcntl is
    // ignored.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    path_ = path;
    return Attach(false);
}

// Output "/discs/movie.mpg" gives dir "/discs/" and base "movie.mpg", so a name like
// "/discs/.movie.mpg.1234.0a1b2c3d.part" (pid, then a random word in hex).
int FileIo::CreateBeside(const std::string& output, const std::atomic<bool>* stop) {
    Release();
    stop_ = stop;
    const auto slash = output.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
    std::random_device random;
    int error = EEXIST;
    // Tries again only when the name already exists; any other error ends the loop at once. After
    // 16 collisions the result is AVERROR(EEXIST).
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%d.%08x.part", static_cast<int>(::getpid()),
                      static_cast<unsigned>(random()));
        const std::string name = dir + "." + base + suffix;
        // O_EXCL makes the open fail rather than reuse a file that is already there.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) {
            path_ = name;
            return Attach(true);
        }
        error = errno;
    }
    return AVERROR(error);
}

// With nothing open there is nothing to flush, so 0.
int FileIo::Flush() {
    if (!context_)
        return 0;
    avio_flush(context_);
    return context_->error;
}

// A read cut short by a signal (EINTR) is retried; 0 bytes means end of file and becomes
// AVERROR_EOF.
int FileIo::Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<FileIo*>(opaque);
    for (;;) {
        if (self->stop_ && self->stop_->load())
            return AVERROR_EXIT;
        const ssize_t n = ::read(self->fd_, buffer, static_cast<size_t>(size));
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

// write may take fewer bytes than asked, so the loop goes on until all of size is written or an
// error occurs, and returns size.
int FileIo::Write(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<FileIo*>(opaque);
    int done = 0;
    while (done < size) {
        if (self->stop_ && self->stop_->load())
            return AVERROR_EXIT;
        const ssize_t n = ::write(self->fd_, buffer + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        done += static_cast<int>(n);
    }
    return done;
}

// An AVSEEK_SIZE query is answered with the file's size from fstat. AVSEEK_FORCE is stripped, so
// lseek gets only a plain whence.
int64_t FileIo::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<FileIo*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(self->fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(self->fd_, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

} // namespace morvane::videoconverter
