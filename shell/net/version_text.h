// Version texts of four decimal numbers joined by dots (major, minor,
// release, build), as programs carry them and the update file lists them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane::shell::net {

using VersionNumbers = std::array<uint64_t, 4>;

// The four numbers of TEXT, split at its last three dots; nullopt unless each
// part is a decimal number (white space around the whole text is allowed).
std::optional<VersionNumbers> ParseVersion(std::string_view text);

// True when LATEST is greater than CURRENT in the first of major, minor,
// release and build that differs; false when they are equal or either is not
// a version text.
bool IsNewerVersion(std::string_view latest, std::string_view current);

} // namespace morvane::shell::net
