/*
 * Copies the text one character at a time, widening only spaces and line feeds into percent
 * escapes; the reserve covers the unchanged length.
 */
#include "shell/net/encode_for_url.h"

namespace morvane::shell::net {

std::string EncodeForUrl(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (c == ' ')
            encoded += "%20";
        else if (c == '\n')
            encoded += "%0d%0a";
        else
            encoded += c;
    }
    return encoded;
}

} // namespace morvane::shell::net
