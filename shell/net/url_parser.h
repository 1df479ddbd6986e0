// An address split into the host and the path requested from it. Only the
// first "://" and the first "/" after it matter: a port, a user name or a
// query stay where they are written (a port is part of the host).
#pragma once

#include <string>

namespace morvane::shell::net {

class TURLParser {
public:
    explicit TURLParser(std::string address);

    // The whole text, unchanged.
    const std::string& Address() const { return address_; }
    // The text after the first "://" (the whole text when there is none), cut
    // before its first "/"; not cut when that "/" is its first character.
    const std::string& Host() const { return host_; }
    // From that "/" to the end; "/" when nothing was cut.
    const std::string& Path() const { return path_; }

private:
    std::string address_;
    std::string host_;
    std::string path_;
};

} // namespace morvane::shell::net
