// Files the engine writes like discs: the image-file target and pseudo-drives.
// Such a target is a regular file or a path that does not exist yet, in a
// folder that can be written; anything else (a folder, a device node, a pipe,
// a socket, a symbolic link) is refused before anything is written, so that
// nothing at that path is ever replaced by an image.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::burnengine {

enum class FileTargetState {
    Missing,   // nothing at the path yet; the folder can take a new file
    Empty,     // a regular file of no bytes
    HoldsData, // a regular file with bytes: replacing it loses them
    Refused,   // cannot be used; see the reason
};

struct FileTarget {
    FileTargetState state = FileTargetState::Refused;
    int64_t sizeBytes = 0;
    std::string reason; // for Refused: the path and what is wrong with it
};

// Looks at PATH without following a symbolic link in its last part.
[[nodiscard]] FileTarget InspectFileTarget(const std::string& path);

} // namespace morvane::burnengine
