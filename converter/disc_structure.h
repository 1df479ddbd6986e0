// What a cut-short build wrote into the output folder's VIDEO_TS, and only
// that: the entries there are noted before the build, and afterwards the
// files and links that were not there before (by name and inode) are
// removed, so no partly written disc structure remains that looks like a
// finished one. A VIDEO_TS that is a link, or not a folder, is never
// entered; nothing is followed through a link and no folder is removed.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace morvane::converter {

class DiscStructureWrites {
public:
    // Notes what VIDEO_TS in `outputFolder` holds now.
    explicit DiscStructureWrites(const std::string& outputFolder);

    // Removes the files and links that appeared since. Returns how many.
    int RemoveNewFiles() const;

private:
    std::string videoTs_;
    std::set<std::pair<std::string, uint64_t>> before_;
};

} // namespace morvane::converter
