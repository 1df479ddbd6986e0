// The texts of the update check. An application whose translation keeps the
// question under its own window passes its own TextId instead.
#pragma once

#include "shell/texts.h"

namespace morvane::shell::net {

// Asked when the update file names a newer version of the program.
inline constexpr TextId kNewerVersionQuestion{
    "Shell", "TCheckingUpdates", "IDS_101",
    "A newer version of this program is available. Would you like to download it now?"};

} // namespace morvane::shell::net
