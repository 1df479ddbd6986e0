// The folder of one run's intermediate files: a uniquely named folder
// "ambrel-run-XXXXXX" inside the output folder's "Temp_DoNotDelete", so two
// runs never share a file and a run's clean-up touches only its own.
//
// Clean-up never follows a link and removes only entries with the names the
// build gives its intermediate files ("movie_", "menu_", "zem_dvd_" and their
// hidden ".part" forms); anything else stays, and so does its folder.
#pragma once

#include <string>

namespace morvane::converter {

inline constexpr const char* kRunFolderPrefix = "ambrel-run-";

// Makes a new run folder inside `tempRoot`; empty when it cannot be made.
std::string MakeRunFolder(const std::string& tempRoot);

// The working folder of one run: a new run folder inside `tempRoot`, which
// is created when missing. An existing `tempRoot` is used only when it is a
// writable folder of its own: a link (to a folder or not), a file, a FIFO or
// a read-only folder is left as it is and nothing is made. Made first, the
// folder never holds anything the run did not write.
struct WorkFolder {
    std::string path;      // the run folder; empty when it could not be made
    std::string error;     // then: the path and why, for the user
    bool madeRoot = false; // `tempRoot` was created by this run
};
[[nodiscard]] WorkFolder MakeWorkFolder(const std::string& tempRoot);

// Removes `tempRoot` when it is an empty folder (never a link).
void RemoveEmptyTempRoot(const std::string& tempRoot);

// Removes the intermediate files left in `runFolder`, then the folder when
// it is empty.
void RemoveRunFolder(const std::string& runFolder);

// Removes the run folders in `tempRoot` that earlier runs left behind (a
// run killed before its clean-up). Only for a caller that holds the output
// folder's lock: no other run of ours is using them then. Returns how many
// run folders went away.
int RemoveStaleRunFolders(const std::string& tempRoot);

// Whether `name` is one the build gives its intermediate files.
bool IsIntermediateFileName(const std::string& name);

} // namespace morvane::converter
