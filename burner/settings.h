// The burner's settings: the registry keys it uses (shell::ApplicationStores)
// and the values it keeps there.
#pragma once

#include <vector>

#include "components/burnengine/pseudo_drive.h"
#include "shell/application_stores.h"

namespace morvane::burner {

inline constexpr const char* kBurnerKey = "SOFTWARE\\Morvane\\Torvesk";
// Under the user's burner key: the recorder of the last successful burn, by
// address ("/dev/sr0", or a pseudo-drive's path).
inline constexpr const char* kLastRecorderValue = "LastRecorder";
// Under the user's burner key: the folder last loaded or browsed from, whether
// the disc comes out after a burn, and the interface language's index.
inline constexpr const char* kLastInputFolderValue = "LastInputFolder";
inline constexpr const char* kEjectAfterBurningValue = "EjectAfterBurning";
inline constexpr const char* kLanguageIndexValue = "LanguageIndex";

// The user's values, the installation's values for the burner, the maker's
// values (program paths) and the link list.
struct BurnerSettings : shell::ApplicationStores {
    BurnerSettings() : ApplicationStores(kBurnerKey) {}
};

// The pseudo-drives of "PseudoDrives" under the user's burner key: a
// multi-string, or a string with one entry per line (see pseudo_drive.h).
// Entries that cannot be used are left out; a missing value gives none.
std::vector<burnengine::PseudoDriveSpec> ReadPseudoDrives();

} // namespace morvane::burner
