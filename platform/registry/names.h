// Key paths: splitting a path into its names, and the rules a name follows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::registry {

// Splits "SOFTWARE\Morvane\Ambrel" (or with '/') into its names. Separators
// at the start and the end are ignored; "" is the root key itself. Throws
// Error(BadPath) for an empty name between two separators, a name with a
// zero byte, or a name longer than 255 bytes.
std::vector<std::string> SplitKeyPath(std::string_view path);

// Joins names with backslashes.
std::string JoinKeyPath(const std::vector<std::string>& names);

} // namespace morvane::registry
