/*
 * Undoes what a build added to VIDEO_TS: the constructor notes each entry as a (name, inode) pair,
 * and RemoveNewFiles later deletes each regular file or link whose pair is absent, so a name
 * rewritten with a new inode counts as new. Both passes list entries through lstat, never through
 * links.
 */
#include "converter/disc_structure.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace morvane::converter {

namespace fs = std::filesystem;

namespace {

// The entries of a real folder (not a link to one) with their inodes.
template <class F> void ForEachEntry(const std::string& folder, F visit) {
    struct stat info {};
    // lstat does not follow links, so a VIDEO_TS that is a link to a folder fails S_ISDIR and
    // nothing is visited; a missing folder likewise gives an empty pass.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        struct stat entryInfo {};
        if (::lstat(entry.path().c_str(), &entryInfo) != 0)
            continue;
        visit(entry.path(), entryInfo);
    }
}

} // namespace

DiscStructureWrites::DiscStructureWrites(const std::string& outputFolder)
    : videoTs_((fs::path(outputFolder) / "VIDEO_TS").string()) {
    ForEachEntry(videoTs_, [&](const fs::path& path, const struct stat& info) {
        before_.insert({path.filename().string(), static_cast<uint64_t>(info.st_ino)});
    });
}

int DiscStructureWrites::RemoveNewFiles() const {
    std::vector<fs::path> written;
    ForEachEntry(videoTs_, [&](const fs::path& path, const struct stat& info) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return;
        if (!before_.count({path.filename().string(), static_cast<uint64_t>(info.st_ino)}))
            written.push_back(path);
    });
    int removed = 0;
    for (const fs::path& path : written) {
        std::error_code ec;
        // A removal that fails is skipped and not counted.
        removed += fs::remove(path, ec) ? 1 : 0;
    }
    return removed;
}

} // namespace morvane::converter
