// Making sure the components the converter uses are registered: the video
// converter (libpellimore.so) and the authoring component (libvobrix.so).
#pragma once

#include <string>

#include "platform/com/guid.h"

namespace morvane::converter {

// The library registered for a class (HKCR\CLSID\{clsid}\InprocServer32),
// or an empty string.
std::string RegisteredLibrary(const CLSID& clsid);

// Registers each component library found in `libraryFolder` whose class is
// not registered, or is registered at another path. False with a readable
// reason when a library is missing or its registration fails.
[[nodiscard]] bool EnsureComponentsRegistered(const std::string& libraryFolder, std::string* error);

// The folder of the installation's libraries: <exe dir>/../lib.
std::string LibraryFolder();

} // namespace morvane::converter
