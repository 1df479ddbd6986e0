// The user's documents folder and the host program's name, as the diagnostic
// log places its file.
#pragma once

#include <string>

namespace morvane::authoring {

// XDG_DOCUMENTS_DIR from the environment, else the entry of that name in the
// user's "user-dirs.dirs" (as xdg-user-dir reads it), else $HOME/Documents.
// Empty when no home folder is known.
std::string DocumentsFolder();

// The file name of the running program without folder and extension.
std::string HostProgramName();

} // namespace morvane::authoring
