// SHA-256 of a file, as lower-case hexadecimal text.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors/result.h"

namespace morvane::shell::net {

// The digest of the file's bytes as 64 lower-case hex digits, or why the file
// cannot be read.
errors::Result<std::string> FileSha256(const std::string& path);

// True when TEXT is 64 hex digits (either case).
bool IsSha256Text(std::string_view text);

// True when TEXT is 64 hex digits (either case) naming the same digest as
// DIGEST.
bool SameSha256(std::string_view text, std::string_view digest);

} // namespace morvane::shell::net
