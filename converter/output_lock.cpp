#include "converter/output_lock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::converter {

namespace fs = std::filesystem;

namespace {

using FileKey = OutputFolderLock::FileKey;

// The folder as the file system resolves it (links and ".." followed);
// empty when it does not exist.
std::string RealFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return {};
    return resolved;
}

// The folders above `real` (an absolute, resolved path), nearest first, up
// to the root.
std::vector<std::string> FoldersAbove(const std::string& real) {
    std::vector<std::string> above;
    std::string path = real;
    while (path.size() > 1) {
        const size_t slash = path.rfind('/');
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
        above.push_back(path);
    }
    return above;
}

// Close-on-exec: the build's tools must not carry a lock past the run.
int OpenFolder(const std::string& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int TryLock(int fd, int mode) {
    int rc;
    do {
        rc = ::flock(fd, mode | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

std::optional<FileKey> KeyOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return FileKey{info.st_dev, info.st_ino};
}

} // namespace

OutputFolderLock::OutputFolderLock(const std::string& folder,
                                   const std::vector<std::string>& alsoLock) {
    const std::string real = RealFolder(folder);
    if (real.empty())
        return;
    std::vector<std::string> exclusive{real};
    for (const std::string& other : alsoLock) {
        const std::string resolved = RealFolder(other);
        if (!resolved.empty())
            exclusive.push_back(resolved);
    }

    // The folders written are locked exclusively; a lock on a folder twice
    // (through two descriptors) would refuse itself, so each is locked once.
    std::set<FileKey> locked;
    for (size_t i = 0; i < exclusive.size(); ++i) {
        const int fd = OpenFolder(exclusive[i]);
        if (fd < 0) {
            if (i == 0)
                return; // the output folder itself: unguarded
            continue;
        }
        const std::optional<FileKey> key = KeyOf(fd);
        if (!key || !locked.insert(*key).second) {
            ::close(fd);
            continue;
        }
        fds_.push_back(fd);
        const int error = TryLock(fd, LOCK_EX);
        if (error == EWOULDBLOCK) {
            Release();
            state_ = State::Busy;
            return;
        }
        if (error != 0) {
            if (i == 0) {
                Release();
                return; // no locks on this file system
            }
        }
    }
    // Every folder above them shares a lock with other runs, and is
    // refused to a run that wants one of them for itself.
    for (const std::string& path : exclusive) {
        if (!ShareFolders(FoldersAbove(path), locked)) {
            Release();
            state_ = State::Busy;
            return;
        }
    }
    state_ = State::Held;
}

bool OutputFolderLock::ShareFolders(const std::vector<std::string>& folders,
                                    std::set<FileKey>& locked) {
    for (const std::string& folder : folders) {
        const int fd = OpenFolder(folder);
        if (fd < 0)
            continue; // a folder we may not read: not guarded
        const std::optional<FileKey> key = KeyOf(fd);
        if (!key || !locked.insert(*key).second) {
            ::close(fd);
            continue;
        }
        fds_.push_back(fd);
        if (TryLock(fd, LOCK_SH) == EWOULDBLOCK) {
            heldAbove_ = folder;
            return false;
        }
    }
    return true;
}

bool OutputFolderLock::WouldBeBusy(const std::string& folder, std::string* heldAbove) {
    auto answer = [&](const OutputFolderLock& tried) {
        if (heldAbove)
            *heldAbove = tried.heldAbove_;
        return tried.state_ == State::Busy;
    };
    if (!RealFolder(folder).empty())
        return answer(OutputFolderLock(folder));
    // The nearest folder that exists, then every one above it.
    std::error_code ec;
    std::string path = fs::absolute(fs::path(folder), ec).lexically_normal().string();
    std::string real;
    while (!ec && real.empty() && path.size() > 1) {
        const size_t slash = path.rfind('/');
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
        real = RealFolder(path);
    }
    OutputFolderLock probe;
    if (real.empty())
        return answer(probe);
    std::vector<std::string> folders{real};
    for (const std::string& above : FoldersAbove(real))
        folders.push_back(above);
    std::set<FileKey> locked;
    if (!probe.ShareFolders(folders, locked))
        probe.state_ = State::Busy;
    probe.Release();
    return answer(probe);
}

OutputFolderLock::~OutputFolderLock() {
    Release();
}

void OutputFolderLock::Release() {
    for (int fd : fds_)
        ::close(fd); // releases its lock
    fds_.clear();
}

} // namespace morvane::converter
