// The output folder of a build: every missing level of its path is created,
// and its "AUDIO_TS" and "VIDEO_TS" subfolders are created or emptied. The
// rest of the output folder is left as it is.
#pragma once

#include <string>

namespace morvane::authoring {

// Creates every missing folder of `folder`, level by level, then prepares
// "<folder>/AUDIO_TS/" and "<folder>/VIDEO_TS/". False at the first level
// that cannot be created or emptied.
[[nodiscard]] bool CreateDvdFolders(const std::string& folder);

// Creates `folder` when it does not exist; otherwise deletes its files and
// its subfolders with their content, leaving subfolders whose names begin
// with a dot. Symbolic links are never followed: a link inside is removed as
// a link, and a `folder` that is itself a link is refused (false).
[[nodiscard]] bool PrepareFolder(const std::string& folder);

} // namespace morvane::authoring
