// Temporary files and folders of image writes, and what a killed write leaves
// of them. A writer holds an exclusive flock on its temporary (the hidden
// ".NAME.XXXXXX.part" beside an image file, the "torvesk-image-XXXXXX"
// staging folder) for as long as it lives; the kernel drops the lock when the
// writer dies, however it dies. A later write removes the temporaries that
// carry our names, belong to this user and whose lock it can take, and
// nothing else: it never follows a symbolic link, so the user's VIDEO_TS
// that a staging folder links to is never reached.
#pragma once

#include <string>
#include <string_view>

#include "platform/process/process.h"

namespace morvane::burnengine {

// True when NAME is PREFIX, six letters or digits (as mkstemp makes them),
// then SUFFIX.
[[nodiscard]] bool IsTemporaryName(std::string_view name, std::string_view prefix,
                                   std::string_view suffix);

// Takes the writer's lock on FD, just made at PATH. False when it could not,
// or when PATH no longer names FD's file (a cleaner took it first): the
// caller then makes another.
[[nodiscard]] bool LockAsWriter(int fd, const std::string& path);

// Removes the ".TARGETNAME.XXXXXX.part" files in FOLDER that no living writer
// holds.
void RemoveDeadPartFiles(const std::string& folder, const std::string& targetName);

// Removes the "torvesk-image-XXXXXX" staging folders in BASE that no living
// writer holds: the link to the VIDEO_TS folder (the link itself), the empty
// AUDIO_TS folder, the tool's log and the folders. A folder holding anything
// else is left as it is.
void RemoveDeadStagingFolders(const std::string& base);

} // namespace morvane::burnengine
