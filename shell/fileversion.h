// The version text of a program or library file, for display and for the
// update check.
#pragma once

#include <string>

namespace morvane::shell {

// The version built into FILE; "0.0.0.0" when the file does not exist or has
// none. Never fails.
std::string GetFileVersionText(const std::string& file);

} // namespace morvane::shell
