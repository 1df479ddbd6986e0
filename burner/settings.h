// The burner's settings: the four registry keys it uses and the values it
// keeps there.
#pragma once

#include <vector>

#include "components/burnengine/pseudo_drive.h"
#include "shell/opendocument.h"
#include "shell/regedit.h"

namespace morvane::burner {

inline constexpr const char* kBurnerKey = "SOFTWARE\\Morvane\\Torvesk";
inline constexpr const char* kMakerKey = "SOFTWARE\\Morvane";
// Under the user's burner key: the recorder of the last successful burn, by
// address ("/dev/sr0", or a pseudo-drive's path).
inline constexpr const char* kLastRecorderValue = "LastRecorder";

struct TBurnerSettings {
    shell::TRegedit user{kBurnerKey, shell::TRegedit::Root::CurrentUser};
    shell::TRegedit machine{kBurnerKey, shell::TRegedit::Root::LocalMachine};
    shell::TRegedit maker{kMakerKey, shell::TRegedit::Root::LocalMachine};
    shell::TRegedit links{shell::kLinksKey, shell::TRegedit::Root::LocalMachine};
};

// The pseudo-drives of "PseudoDrives" under the user's burner key: a
// multi-string, or a string with one entry per line (see pseudo_drive.h).
// Entries that cannot be used are left out; a missing value gives none.
std::vector<burnengine::PseudoDriveSpec> ReadPseudoDrives();

} // namespace morvane::burner
