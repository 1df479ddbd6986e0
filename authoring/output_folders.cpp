#include "authoring/output_folders.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process/process.h"

namespace morvane::authoring {
namespace {

using morvane::process::UniqueFd;

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empties the open folder `dir`; entries are looked at without following
// links, and subfolders are opened relative to it so that nothing outside
// is ever reached.
bool EmptyFolderAt(int dir) {
    int forListing = ::dup(dir);
    if (forListing < 0)
        return true; // nothing can be listed: nothing to empty
    DIR* listing = ::fdopendir(forListing);
    if (!listing) {
        ::close(forListing);
        return true;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        dirent* entry = ::readdir(listing);
        if (!entry)
            break;
        std::string name = entry->d_name;
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = errno == ENOENT; // gone meanwhile
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (name[0] == '.')
                continue;
            UniqueFd sub(
                ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            ok =
                sub && EmptyFolderAt(sub.get()) && ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
        } else {
            ok = ::unlinkat(dir, name.c_str(), 0) == 0;
        }
    }
    ::closedir(listing);
    return ok;
}

} // namespace

bool PrepareFolder(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT && ::mkdir(path.c_str(), 0777) == 0;
    if (!S_ISDIR(st.st_mode))
        return false; // a file or a link stands where the folder belongs
    UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        return true; // cannot be listed: nothing to empty
    return EmptyFolderAt(dir.get());
}

bool CreateDvdFolders(const std::string& folder) {
    std::string path = folder;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string level = path.substr(0, i);
        if (level.empty() || IsFolder(level))
            continue;
        if (::mkdir(level.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(level)))
            return false;
    }
    return PrepareFolder(path + "/AUDIO_TS/") && PrepareFolder(path + "/VIDEO_TS/");
}

} // namespace morvane::authoring
