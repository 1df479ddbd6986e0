// Menu videos with their button overlays: each page's BackGround picture is
// encoded into a short MPEG-2 stream, then spumux multiplexes the page's
// highlight pictures and button rectangles into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/internal.h"

namespace morvane::authoring::menus {

// "<folder>/menu_<page>.mpg".
std::string MenuVideoPath(const std::string& folder, int pageIndex);

// Makes the finished menu video `outputPath` of one page. Returns 1 when the
// page's picture cannot be encoded (nothing is left behind), else 0. A page
// without some of its highlight pictures gets an invisible overlay in their
// place, so its buttons work all the same. spumux is
// looked for in `ToolFolder` first, then on PATH, and started directly (no
// shell) with VIDEO_FORMAT set; when it cannot run or fails, no file is left at
// `outputPath`, so the authoring step that needs it reports the failure. The
// plain video and the script are removed in every case.
[[nodiscard]] int MultiplexPage(const PageData& page, const std::string& outputPath, bool isPal,
                                const std::string& toolFolder);

// MultiplexPage for every page into MenuVideoPath(tempFolder, N), in page
// order; stops at the first page that returns 1 and returns 1. 0 otherwise
// (also without pages).
[[nodiscard]] int32_t BuildMenuVideos(const std::vector<PageData>& pages,
                                      const std::string& tempFolder, bool isPal,
                                      const std::string& toolFolder);

} // namespace morvane::authoring::menus
