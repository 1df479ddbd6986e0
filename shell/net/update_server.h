// The maker's update server: the installation's string value "UpdateServer"
// of HKLM SOFTWARE\Morvane (an address such as "http://127.0.0.1:8080" or
// "https://updates.example.org"), else the built-in default.
#pragma once

#include <string>
#include <string_view>

namespace morvane::shell::net {

inline constexpr const char* kInstallationKey = "SOFTWARE\\Morvane";
inline constexpr const char* kUpdateServerValue = "UpdateServer";

// The server address without a trailing "/".
std::string UpdateServer();

// The address of PATH ("/update/ZEMUpdate.xml") on the update server.
std::string UpdateAddress(std::string_view path);

} // namespace morvane::shell::net
