// The spumux script of one menu page: which pictures form the button overlay
// and where the buttons are.
#pragma once

#include <string>

#include "components/authoring/internal.h"

namespace morvane::authoring::menus {

// The script text (UTF-8). The page's Select picture (highlighted state) goes
// into spumux's highlight attribute and its Action picture (activated state)
// into spumux's select attribute; a picture the page does not have is left
// out. Paths are XML-escaped. One button line per button, in button order,
// with the rectangle in output pixels.
std::string SubpictureScript(const PageData& page);

// Writes the script as UTF-16 little-endian code units without a byte-order
// mark (the declaration reads UTF-8 all the same, as the tools expect),
// replacing an existing file. False when the file cannot be written.
[[nodiscard]] bool WriteSubpictureScript(const std::string& path, const PageData& page);

} // namespace morvane::authoring::menus
