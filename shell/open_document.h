// Opening documents, folders and web addresses with the desktop's default
// application, and the maker's links kept in the installation's settings.
#pragma once

#include <optional>
#include <string>

#include "platform/maker/addresses.h"
#include "platform/process/process.h"

namespace morvane::shell {

// The maker's home page, the default of every link setting.
inline constexpr const char* kMakerHomePage = maker::kHomePage.data();

// Where the maker's links are kept (local machine).
inline constexpr const char* kLinksKey = "SOFTWARE\\Morvane\\Links";

// Asks the desktop to open TEXT (a path, a folder or a web address) with its
// default application. The opener runs on its own; whether it succeeds is not
// looked at. TEXT is handed over as one argument, never through a shell.
void OpenDocument(const std::string& text);

// Opens the link NAME: the string value NAME of the local machine's
// SOFTWARE\Morvane\Links, or the maker's home page when it is not set.
// Throws ERegistryException when that value is not a string.
void OpenLink(const std::string& name);

// The opener process OpenDocument starts for TEXT (xdg-open TEXT), for
// callers that want to wait for it; nullopt when TEXT is empty or no opener
// is installed.
std::optional<process::Child> StartOpener(const std::string& text);

} // namespace morvane::shell
