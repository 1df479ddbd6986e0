/*
 * Creates and cleans up per-run working folders under a temp root. `MakeWorkFolder` checks or
 * creates the root with lstat, so links are never followed. It clears stale run folders only when
 * the root already existed, makes a unique folder with mkdtemp, and then checks again that the
 * root is still the same directory. The clean-up functions walk folders with `symlink_status`,
 * delete only entries whose names `IsIntermediateFileName` accepts, and remove a folder only once
 * it is empty. Clean-up errors go into an `error_code` and are ignored.
 */
#include "converter/run_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane::converter {

namespace fs = std::filesystem;

bool IsIntermediateFileName(const std::string& name) {
    std::string_view view = name;
    // A leading dot is accepted only together with a ".part" ending. For example,
    // ".movie_0.mpg.12.3.part" is checked as "movie_0.mpg.12.3.part", while ".movie_0" is
    // rejected.
    if (!view.empty() && view.front() == '.') {
        // The hidden partial file of one being written: ".movie_0.mpg.<pid>.<n>.part".
        if (view.size() < 5 || view.substr(view.size() - 5) != ".part")
            return false;
        view.remove_prefix(1);
    }
    // Matching is by prefix only, so any text may follow "menu_", and an empty name matches
    // nothing.
    for (std::string_view prefix : {"movie_", "menu_", "zem_dvd_"}) {
        if (view.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

std::string MakeRunFolder(const std::string& tempRoot) {
    // mkdtemp replaces the six trailing X characters in place, so this string becomes the created
    // folder's own path.
    std::string pattern =
        (fs::path(tempRoot) / (std::string(kRunFolderPrefix) + "XXXXXX")).string();
    // On failure errno keeps the value mkdtemp set, and `MakeWorkFolder` reads it for its message.
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

namespace {

// Why an existing `tempRoot` cannot hold a run folder; empty when it can.
std::string UnusableBecause(const struct stat& info, const std::string& tempRoot) {
    // The checks use lstat data, so a link is reported as a link even when it points to a usable
    // folder.
    if (S_ISLNK(info.st_mode))
        return "it is a link; the intermediate files are made only in a folder of its own";
    if (S_ISREG(info.st_mode))
        return "it is a file, not a folder";
    if (S_ISFIFO(info.st_mode))
        return "it is a FIFO, not a folder";
    if (!S_ISDIR(info.st_mode))
        return "it is not a folder";
    // A folder without any write permission was made read-only on
    // purpose, even where the system would let this user write into it.
    if ((info.st_mode & 0222) == 0)
        return "the folder is read-only";
    // access() checks the user's actual right to write and enter, which the mode bits alone cannot
    // show, for example on a read-only mount or with another owner.
    if (::access(tempRoot.c_str(), W_OK | X_OK) != 0)
        return std::string("the folder cannot be written: ") + std::strerror(errno);
    return {};
}

} // namespace

WorkFolder MakeWorkFolder(const std::string& tempRoot) {
    WorkFolder work;
    // Every failure passes through here: it records the message, and it removes the root again
    // only if this call created it, so a failed run leaves no new empty root behind.
    auto fail = [&](const std::string& why) {
        work.error = tempRoot + ": " + why;
        if (work.madeRoot)
            RemoveEmptyTempRoot(tempRoot);
        work.madeRoot = false;
        return work;
    };
    struct stat info {};
    // lstat rather than stat, so a link in the root's place is examined itself and never followed.
    if (::lstat(tempRoot.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return fail(std::strerror(errno));
        // ENOENT means the root is missing, so it is created; any other lstat error ends the run,
        // and so does a mkdir failure such as EEXIST.
        if (::mkdir(tempRoot.c_str(), 0777) != 0)
            return fail(std::string("the folder cannot be created: ") + std::strerror(errno));
        work.madeRoot = true;
        // Fresh stat data is needed for the inode and device that are compared after the run
        // folder is made.
        if (::lstat(tempRoot.c_str(), &info) != 0)
            return fail(std::strerror(errno));
    }
    if (std::string why = UnusableBecause(info, tempRoot); !why.empty())
        return fail(why);
    // A root just created cannot hold leftovers, so the sweep for stale folders runs only on a
    // root that already existed.
    if (!work.madeRoot)
        RemoveStaleRunFolders(tempRoot);
    std::string runFolder = MakeRunFolder(tempRoot);
    if (runFolder.empty())
        return fail(std::string("no folder can be made in it: ") + std::strerror(errno));
    // Replaced by a link meanwhile: the new folder is not where it should be.
    struct stat after {};
    // The root must still be the same directory, with the same inode and device; otherwise the new
    // folder is removed and the run fails.
    if (::lstat(tempRoot.c_str(), &after) != 0 || !S_ISDIR(after.st_mode) ||
        after.st_ino != info.st_ino || after.st_dev != info.st_dev) {
        ::rmdir(runFolder.c_str());
        return fail("it was replaced while the run began");
    }
    work.path = std::move(runFolder);
    return work;
}

void RemoveEmptyTempRoot(const std::string& tempRoot) {
    struct stat info {};
    // rmdir fails on a folder that is not empty, so any file left behind keeps the root in place.
    if (::lstat(tempRoot.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        ::rmdir(tempRoot.c_str()); // only when empty
}

void RemoveRunFolder(const std::string& runFolder) {
    std::error_code ec;
    // A link in its place is not ours to follow.
    if (!fs::is_directory(fs::symlink_status(runFolder, ec)))
        return;
    std::vector<fs::path> ours;
    for (const fs::directory_entry& entry : fs::directory_iterator(runFolder, ec)) {
        // Only regular files and links that carry intermediate names are collected; subfolders and
        // foreign files stay, so the folder itself survives.
        const fs::file_type type = entry.symlink_status(ec).type();
        if ((type == fs::file_type::regular || type == fs::file_type::symlink) &&
            IsIntermediateFileName(entry.path().filename().string()))
            ours.push_back(entry.path());
    }
    // Entries are collected first and removed afterwards, so the folder is not changed while it is
    // being iterated.
    for (const fs::path& path : ours)
        fs::remove(path, ec);  // a link itself, never what it points to
    fs::remove(runFolder, ec); // only when empty
}

int RemoveStaleRunFolders(const std::string& tempRoot) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(tempRoot, ec)))
        return 0;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(tempRoot, ec)) {
        const std::string name = entry.path().filename().string();
        // `rfind` at position 0 tests for the prefix, and only real folders are taken, not links
        // to them.
        if (name.rfind(kRunFolderPrefix, 0) == 0 &&
            entry.symlink_status(ec).type() == fs::file_type::directory)
            stale.push_back(entry.path());
    }
    int removed = 0;
    for (const fs::path& folder : stale) {
        RemoveRunFolder(folder.string());
        // A folder counts only if nothing exists at its path afterwards; a folder kept because of
        // foreign entries is not counted.
        removed += fs::exists(fs::symlink_status(folder, ec)) ? 0 : 1;
    }
    return removed;
}

} // namespace morvane::converter
