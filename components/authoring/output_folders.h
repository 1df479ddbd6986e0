// The output folder of a build: every missing level of its path is created,
// and its "AUDIO_TS" and "VIDEO_TS" subfolders are created or emptied. The
// rest of the output folder is left as it is.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "platform/errors/result.h"
#include "platform/process/process.h"

namespace morvane::authoring {

// The output folder of one build. Prepare makes it ready and holds its
// VIDEO_TS folder open; after a failed or stopped build RemoveBuildOutput
// takes away exactly what the build (and dvdauthor) put into that folder,
// working on the folder it holds, never through a link.
class DiscFolders {
public:
    // Creates every missing folder of `folder`, level by level, then prepares
    // "<folder>/AUDIO_TS/" and "<folder>/VIDEO_TS/" (created, or emptied but
    // for subfolders whose names begin with a dot). When either of the two is
    // a link or not a folder, nothing is changed at all. Fails with the
    // reason (in words for the user) at the first level that cannot be
    // created or emptied.
    errors::Status Prepare(const std::string& folder);

    // Removes every entry of the held VIDEO_TS folder that was not in it once
    // it had been prepared; nothing when Prepare did not get that far.
    void RemoveBuildOutput();

    // The held VIDEO_TS folder; -1 before Prepare succeeds.
    int VideoTsFd() const { return videoTs_.get(); }

private:
    morvane::process::UniqueFd videoTs_;
    std::vector<std::pair<dev_t, ino_t>> kept_; // entries that were there before the build
};

// DiscFolders::Prepare without holding anything.
[[nodiscard]] bool CreateDvdFolders(const std::string& folder);

// Creates `folder` when it does not exist; otherwise deletes its files and
// its subfolders with their content, leaving subfolders whose names begin
// with a dot. Symbolic links are never followed: a link inside is removed as
// a link, and a `folder` that is itself a link is refused (false).
[[nodiscard]] bool PrepareFolder(const std::string& folder);

} // namespace morvane::authoring
