/*
 * Splits the address once, in the constructor, into host and path kept beside the unchanged text.
 */
#include "shell/net/url_parser.h"

#include <string_view>
#include <utility>

namespace morvane::shell::net {

TURLParser::TURLParser(std::string address) : address_(std::move(address)) {
    std::string_view rest(address_);
    if (const size_t separator = rest.find("://"); separator != std::string_view::npos)
        rest.remove_prefix(separator + 3);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        host_ = std::string(rest);
        path_ = std::string(1, '/');
        return;
    }
    host_ = std::string(rest.substr(0, slash));
    path_ = std::string(rest.substr(slash));
}

} // namespace morvane::shell::net
