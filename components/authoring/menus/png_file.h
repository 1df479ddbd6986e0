// Writing a Cairo image surface as a PNG file without ever leaving a partly
// written file under the final name.
#pragma once

#include <string>

#include <cairo.h>

namespace morvane::authoring::menus {

// Writes `surface` as PNG to `path`, replacing an existing file. The data goes
// to a temporary file beside `path` that is renamed into place once complete;
// on failure nothing is left behind and false is returned.
[[nodiscard]] bool WritePngFile(cairo_surface_t* surface, const std::string& path);

} // namespace morvane::authoring::menus
