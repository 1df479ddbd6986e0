// The maker's two link lists that every successful update check replaces:
// the multi-string values "Keys" and "Links" of the current user's
// SOFTWARE\Morvane\Brannoc\Links (one key for both applications).
#pragma once

#include <string>
#include <vector>

namespace morvane::shell::net {

inline constexpr const char* kLinkListsKey = "SOFTWARE\\Morvane\\Brannoc\\Links";
inline constexpr const char* kKeysValue = "Keys";
inline constexpr const char* kLinksValue = "Links";

// Writes LIST as the multi-string VALUE_NAME of that key, creating the key
// when missing: each item followed by a zero byte, then one more zero byte
// (an empty list is a single zero byte). Throws registry::Error when the key
// cannot be written.
void StoreMultiString(const std::vector<std::string>& list, const std::string& valueName);

} // namespace morvane::shell::net
