// Reading the presets file into a PresetList.
//
// The list is refilled from the file's "Profile" elements in order, then the
// item at `index` is selected; an index outside the list selects the first
// item (nothing when the list is empty). A file that cannot be read, is not
// well-formed, or holds a profile with a missing or non-numeric value gives
// an error naming the file, the line and what is wrong; the presets read
// before the faulty profile stay in the list and the selection rule still
// applies to them.
#pragma once

#include <string>

#include "converter/preset_list.h"

namespace morvane::converter {

// The name of the presets file inside the profiles folder.
inline constexpr const char* kPresetFileName = "DVDProfile.xml";

struct PresetLoadResult {
    bool ok = true;
    std::string error; // "FILE:LINE: what is wrong" when !ok
};

[[nodiscard]] PresetLoadResult LoadPresets(PresetList& list, const std::string& path, int index);

} // namespace morvane::converter
