/*
 * Prepares a build's output folders and cleans up after a build. Removal works through open folder
 * descriptors and *at calls with links never followed, recursing one subfolder at a time. Prepare
 * first checks both disc subfolders without changing anything, then creates or empties them. It
 * keeps VIDEO_TS open and records the device and inode of what survived emptying.
 * RemoveBuildOutput compares against that record, so it removes only entries added afterwards.
 */
#include "components/authoring/output_folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unicode/utf8.h"

namespace morvane::authoring {
namespace {

using morvane::process::UniqueFd;
using morvane::unicode::DisplayUtf8;

// Unlike the later checks, stat follows links, so a link to a folder counts as a folder here.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only trailing slashes go, and a lone "/" stays. "out//" becomes "out".
std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The names in the open folder `dir` (without "." and ".."); false when it
// cannot be listed.
bool ListFolder(int dir, std::vector<std::string>& names) {
    // fdopendir takes ownership and closedir closes the descriptor, so a duplicate is listed and
    // the caller's descriptor stays open. A dup shares the read offset, hence the rewind.
    int forListing = ::dup(dir);
    if (forListing < 0)
        return false;
    DIR* listing = ::fdopendir(forListing);
    if (!listing) {
        ::close(forListing);
        return false;
    }
    ::rewinddir(listing);
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(listing);
    return true;
}

// Removes the entry `name` of the open folder `dir` with all it holds;
// entries are looked at without following links, and subfolders are opened
// relative to their parent, so nothing outside is ever reached. Subfolders
// whose names begin with a dot stay when `keepDotFolders`.
bool RemoveEntryAt(int dir, const std::string& name, bool keepDotFolders);

bool EmptyFolderAt(int dir, bool keepDotFolders) {
    std::vector<std::string> names;
    // An unlistable folder counts as emptied, so callers learn of the problem only when a later
    // removal fails.
    if (!ListFolder(dir, names))
        return true; // nothing can be listed: nothing to empty
    bool ok = true;
    for (const std::string& name : names)
        ok = RemoveEntryAt(dir, name, keepDotFolders) && ok;
    return ok;
}

bool RemoveEntryAt(int dir, const std::string& name, bool keepDotFolders) {
    struct stat st {};
    // Links are seen as links, not as their targets, and are then unlinked like files.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT; // gone meanwhile
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT;
    // Only dot folders are kept; dot files are removed. Names from ListFolder are never empty, so
    // name[0] exists.
    if (keepDotFolders && name[0] == '.')
        return true;
    // O_NOFOLLOW also refuses a folder replaced by a link between the stat and this open.
    UniqueFd sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A subfolder is removed only once it is fully emptied. A dot folder kept inside it makes its
    // removal fail, and that failure reaches the caller as false.
    return sub && EmptyFolderAt(sub.get(), keepDotFolders) &&
           ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
}

// Creates (or opens) and empties the folder at `path`, returning it held
// open; refuses a link.
errors::Result<UniqueFd> PrepareAndHold(const std::string& path) {
    // An existing folder is accepted here. Whether it is a real folder is decided by the open
    // below.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return errors::Fail("the folder " + DisplayUtf8(path) +
                            " could not be created: " + std::strerror(errno));
    // A link at the path makes this open fail with ELOOP; a file makes it fail with ENOTDIR.
    UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) {
        return errors::Fail(errno == ELOOP || errno == ENOTDIR
                                ? DisplayUtf8(path) +
                                      " is not a folder of its own (a link or a file); it "
                                      "was left as it is"
                                : "the folder " + DisplayUtf8(path) +
                                      " could not be opened: " + std::strerror(errno));
    }
    if (!EmptyFolderAt(dir.get(), true))
        return errors::Fail("the folder " + DisplayUtf8(path) +
                            " could not be emptied: " + std::strerror(errno));
    return dir;
}

// Fails (with the reason) when `path` exists but is not a folder of its own.
errors::Status MayBePrepared(const std::string& path) {
    // A missing path passes, since it will be created; so does a real folder. lstat makes a link
    // to a folder fail.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    return errors::Fail(DisplayUtf8(path) +
                        " is not a folder of its own (a link or a file); it was left as it is");
}

errors::Status CreateLevels(const std::string& path) {
    // For "/a/b", the levels tried are "" (skipped), "/a" and "/a/b". The final level is reached
    // at i == size.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string level = path.substr(0, i);
        if (level.empty() || IsFolder(level))
            continue;
        // EEXIST with a folder now present means another process created it meanwhile, so that is
        // accepted.
        if (::mkdir(level.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(level))) {
            return errors::Fail(errno == EEXIST
                                    ? DisplayUtf8(level) + " is a file, not a folder"
                                    : "the folder " + DisplayUtf8(level) +
                                          " could not be created: " + std::strerror(errno));
        }
    }
    return {};
}

} // namespace

bool PrepareFolder(const std::string& folder) {
    const std::string path = Trimmed(folder);
    // The check runs first, and the held descriptor is closed when the result goes out of scope.
    return MayBePrepared(path).Ok() && PrepareAndHold(path).Ok();
}

errors::Status DiscFolders::Prepare(const std::string& folder) {
    // Resetting first means a failed Prepare leaves nothing held, and RemoveBuildOutput then does
    // nothing.
    videoTs_.reset();
    kept_.clear();
    const std::string path = Trimmed(folder);
    const std::string audioTs = path + "/AUDIO_TS";
    const std::string videoTs = path + "/VIDEO_TS";
    // Both are looked at before either is touched.
    if (errors::Status levels = CreateLevels(path); !levels)
        return levels;
    if (errors::Status audio = MayBePrepared(audioTs); !audio)
        return audio;
    if (errors::Status video = MayBePrepared(videoTs); !video)
        return video;
    // AUDIO_TS is held only while it is emptied; its descriptor closes at once.
    if (errors::Result<UniqueFd> audio = PrepareAndHold(audioTs); !audio)
        return audio.Error();
    errors::Result<UniqueFd> held = PrepareAndHold(videoTs);
    if (!held)
        return held.Error();
    // After emptying, only dot folders remain. Their device and inode pairs are what
    // RemoveBuildOutput spares.
    std::vector<std::string> names;
    (void)ListFolder(held->get(), names);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(held->get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            kept_.emplace_back(st.st_dev, st.st_ino);
    }
    // The folder is held only once every step has succeeded.
    videoTs_ = std::move(*held);
    return {};
}

void DiscFolders::RemoveBuildOutput() {
    if (!videoTs_)
        return;
    std::vector<std::string> names;
    if (!ListFolder(videoTs_.get(), names))
        return;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(videoTs_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (std::find(kept_.begin(), kept_.end(), std::make_pair(st.st_dev, st.st_ino)) !=
            kept_.end())
            continue;
        (void)RemoveEntryAt(videoTs_.get(), name, false);
    }
}

bool CreateDvdFolders(const std::string& folder) {
    DiscFolders folders;
    // The folders object goes out of scope here, so the VIDEO_TS descriptor is closed and nothing
    // stays held.
    return folders.Prepare(folder).Ok();
}

} // namespace morvane::authoring
