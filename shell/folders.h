// The folders the applications use: the program's own, the installation's
// data folder, the user's home and documents folders and those built on them.
// Folders returned "with a trailing delimiter" end in '/'; the others do not.
#pragma once

#include <string>

namespace morvane::shell {

// The running program file and its folder.
std::string ExecutablePath();
std::string ExecutableFolder();

// The installation's shared folder, <prefix>/share (what Windows calls the common
// program files folder), found relative to the program as <exe dir>/../share.
std::string CommonProgramFilesFolder();

// The installation's data folder <prefix>/share/morvane/, with a trailing
// delimiter. Presets, translations and animations live here.
std::string DataFolder();

// DataFolder() + "Profiles/": holds "DVDProfile.xml".
std::string ProfilesFolder();

// The user's home folder ($HOME, else the password database).
std::string HomeFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR from the environment, else
// from the user-dirs.dirs file of the XDG configuration folder, else
// $HOME/Documents.
std::string DocumentsFolder();

// The home folder + "/Morvane/", created with any missing parents; the home
// folder with a trailing delimiter when that fails.
std::string DefaultOutputFolder();

// The completion chime: CommonProgramFilesFolder() + "/Morvane/chimes.wav".
std::string ChimePath();

} // namespace morvane::shell
