// A pseudo-drive named in the settings: a file (or block device) that the
// engine writes like a disc. Written as "/path/disc.iso" or
// "stdio:/path/disc.iso", optionally followed by "|" and the capacity in
// bytes ("/srv/dvd.iso|4700372992"); without it the free space of the file
// system counts. A "|" followed by a path separator belongs to the path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::burnengine {

struct PseudoDriveSpec {
    std::string path;          // absolute
    int64_t capacityBytes = 0; // 0: not limited
};

// Nullopt for an entry that is empty, relative or has a malformed capacity.
[[nodiscard]] std::optional<PseudoDriveSpec> ParsePseudoDrive(std::string_view entry);

} // namespace morvane::burnengine
