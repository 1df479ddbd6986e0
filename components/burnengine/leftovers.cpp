#include "components/burnengine/leftovers.h"

#include <cerrno>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::burnengine {

namespace {

using process::UniqueFd;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsMkstempLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The names in the folder open as FOLDERFD that satisfy KEEP.
template <typename Keep> std::vector<std::string> Names(int folderFd, Keep keep) {
    std::vector<std::string> names;
    int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return names;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy));
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (keep(name))
            names.push_back(std::move(name));
    }
    return names;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens NAME in FOLDERFD without following a link, as this user's file of
// the KIND (S_IFREG, S_IFDIR) with its writer gone: the lock is then ours.
UniqueFd OpenDeadTemporary(int folderFd, const std::string& name, mode_t kind) {
    int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (kind == S_IFDIR)
        flags |= O_DIRECTORY;
    UniqueFd fd(::openat(folderFd, name.c_str(), flags));
    if (!fd)
        return {};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || (st.st_mode & S_IFMT) != kind || st.st_uid != ::geteuid())
        return {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return {}; // its writer is alive
    // Still the file that carries the name: nothing else is removed.
    struct stat now {};
    if (::fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, now))
        return {};
    return fd;
}

// Removes NAME in FOLDERFD when it is of the KIND (a link is removed as the
// link); anything else there stays.
void RemoveEntry(int folderFd, const char* name, mode_t kind) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || (st.st_mode & S_IFMT) != kind)
        return;
    (void)::unlinkat(folderFd, name, kind == S_IFDIR ? AT_REMOVEDIR : 0);
}

} // namespace

bool IsTemporaryName(std::string_view name, std::string_view prefix, std::string_view suffix) {
    constexpr size_t kRandom = 6;
    if (name.size() != prefix.size() + kRandom + suffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return false;
    for (char c : name.substr(prefix.size(), kRandom))
        if (!IsMkstempLetter(c))
            return false;
    return true;
}

bool LockAsWriter(int fd, const std::string& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat mine {};
    struct stat named {};
    return ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(mine, named);
}

void RemoveDeadPartFiles(const std::string& folder, const std::string& targetName) {
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd)
        return;
    std::string prefix = "." + targetName + ".";
    auto names = Names(folderFd.get(), [&](const std::string& name) {
        return IsTemporaryName(name, prefix, ".part");
    });
    for (const auto& name : names) {
        UniqueFd part = OpenDeadTemporary(folderFd.get(), name, S_IFREG);
        if (part)
            (void)::unlinkat(folderFd.get(), name.c_str(), 0);
    }
}

void RemoveDeadStagingFolders(const std::string& base) {
    UniqueFd baseFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd)
        return;
    auto names = Names(baseFd.get(), [](const std::string& name) {
        return IsTemporaryName(name, "torvesk-image-", "");
    });
    for (const auto& name : names) {
        UniqueFd staging = OpenDeadTemporary(baseFd.get(), name, S_IFDIR);
        if (!staging)
            continue;
        UniqueFd root(
            ::openat(staging.get(), "root", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (root) {
            // The link goes as a link: what it points to is the user's.
            RemoveEntry(root.get(), "VIDEO_TS", S_IFLNK);
            RemoveEntry(root.get(), "AUDIO_TS", S_IFDIR);
            root.reset();
            RemoveEntry(staging.get(), "root", S_IFDIR);
        }
        RemoveEntry(staging.get(), "genisoimage.log", S_IFREG);
        (void)::unlinkat(baseFd.get(), name.c_str(), AT_REMOVEDIR);
    }
}

} // namespace morvane::burnengine
