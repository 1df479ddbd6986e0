#include "converter/output_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace morvane::converter {

OutputFolderLock::OutputFolderLock(const std::string& folder) {
    // Close-on-exec: the build's tools must not carry the lock past the run.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        state_ = State::Held;
    else if (errno == EWOULDBLOCK)
        state_ = State::Busy;
}

OutputFolderLock::~OutputFolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

} // namespace morvane::converter
