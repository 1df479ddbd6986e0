// Text made fit to stand inside an address.
#pragma once

#include <string>
#include <string_view>

namespace morvane::shell::net {

// Every space becomes "%20" and every line feed "%0d%0a"; everything else,
// a carriage return included, stays as it is.
std::string EncodeForUrl(std::string_view text);

} // namespace morvane::shell::net
