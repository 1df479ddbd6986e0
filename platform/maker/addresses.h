// The maker's addresses, in one place: web pages the windows open, the
// support e-mail, the download page and the update server. Harmless
// defaults; the installation may override the update server and the links
// through the registry (HKLM SOFTWARE\Morvane and its Links key).
#pragma once

#include <string_view>

namespace morvane::maker {

inline constexpr std::string_view kHost = "www.morvane.example.org";
inline constexpr std::string_view kHomePage = "https://www.morvane.example.org/";
inline constexpr std::string_view kForumPage = "https://www.morvane.example.org/forum/";
inline constexpr std::string_view kNewsPage = "https://www.morvane.example.org/news/";
inline constexpr std::string_view kFaqPage = "https://www.morvane.example.org/faq/";
inline constexpr std::string_view kDownloadPage = "https://www.morvane.example.org/download/";
inline constexpr std::string_view kSupportEmail = "support@morvane.example.org";
// Serves /update/ZEMUpdate.xml and the animations (the registry's
// "UpdateServer" under HKLM SOFTWARE\Morvane replaces it).
inline constexpr std::string_view kUpdateServer = "https://www.morvane.example.org";

} // namespace morvane::maker
