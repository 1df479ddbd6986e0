/*
 * Marks a running program by holding MORVANE.lock open with a shared, non-blocking flock for the
 * marker's lifetime. The destructor's close releases the lock, and every failure leaves the marker
 * unheld without stopping the program.
 */
#include "shell/instance_marker.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace morvane::shell {

std::string InstanceMarker::Path() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    // A relative or empty XDG_RUNTIME_DIR is passed over for the temporary folder, and then for
    // /tmp.
    if (runtime && runtime[0] == '/') {
        folder = runtime;
    } else {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec).string();
        if (ec || folder.empty())
            folder = "/tmp";
    }
    return folder + "/MORVANE.lock";
}

InstanceMarker::InstanceMarker() {
    // O_NOFOLLOW makes the open fail when the path is a symbolic link; the mode 0600 applies only
    // when the file is created.
    fd_ = ::open(Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return; // not being able to mark the run never stops the program
    // The shared lock fails at once while another process holds an exclusive one.
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

InstanceMarker::~InstanceMarker() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace morvane::shell
