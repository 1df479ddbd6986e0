/*
 * Classifies a path as a target the engine may write: an existing regular file (empty or holding
 * data, with its size), a missing file whose folder can take new entries, or a refusal. Each
 * refusal carries a reason naming the path and the cause.
 */
#include "components/burnengine/file_target.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/paths.h"

namespace morvane::burnengine {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "not a regular file";
}

FileTarget Refused(std::string reason) {
    FileTarget target;
    target.state = FileTargetState::Refused;
    target.reason = std::move(reason);
    return target;
}

} // namespace

FileTarget InspectFileTarget(const std::string& path) {
    if (path.empty())
        return Refused("no file named");
    // A trailing slash is refused before any system call, since only a folder could stand there.
    if (path.back() == '/')
        return Refused(path + " names a folder, not a file");
    struct stat st {};
    // lstat does not follow a link in the last part, so a symbolic link reaches KindOf as a link
    // and is refused.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return Refused(path + " is " + KindOf(st.st_mode) + ", not a regular file");
        if (::access(path.c_str(), W_OK) != 0)
            return Refused(path + ": " + std::strerror(errno));
        FileTarget target;
        target.sizeBytes = static_cast<int64_t>(st.st_size);
        target.state = st.st_size > 0 ? FileTargetState::HoldsData : FileTargetState::Empty;
        return target;
    }
    // Any lstat failure other than absence, such as an unreadable folder along the way, refuses
    // the path with its errno text.
    if (errno != ENOENT)
        return Refused(path + ": " + std::strerror(errno));
    // A new file: its folder must exist and take new files.
    std::string folder = paths::FolderOf(path);
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0)
        return Refused("cannot create " + path + ": " + folder + ": " + std::strerror(errno));
    if (!S_ISDIR(folderStat.st_mode))
        return Refused("cannot create " + path + ": " + folder + " is not a folder");
    // Creating an entry needs both write and search permission on the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return Refused("cannot create " + path + ": " + folder + ": " + std::strerror(errno));
    FileTarget target;
    target.state = FileTargetState::Missing;
    return target;
}

} // namespace morvane::burnengine
