// Menu videos with their button overlays: each page's BackGround picture is
// encoded into a short MPEG-2 stream, then spumux multiplexes the page's
// highlight pictures and button rectangles into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/authoring/diagnostic_log.h"
#include "components/authoring/internal.h"
#include "components/authoring/menus/menu_video_encoder.h"
#include "components/authoring/progress_beat.h"

namespace morvane::authoring::menus {

enum class MenuResult { Done, Failed, Cancelled };

// What every page of one build shares.
struct MenuRun {
    MenuVideoFormat format;
    std::string toolFolder; // where spumux is looked for before PATH
    // Hears the current progress again while a page is encoded and while
    // spumux runs, and may stop them; none when nobody listens.
    ProgressBeat* beat = nullptr;
    // Where spumux's command line goes, with its warnings after a run that
    // succeeded and all it said after one that failed; none when not set.
    DiagnosticLog* log = nullptr;
    std::string error; // why the last page failed, in words for the user
};

// "<folder>/menu_<page>.mpg".
std::string MenuVideoPath(const std::string& folder, int pageIndex);

// Makes the finished menu video `outputPath` of one page. A page without some
// of its highlight pictures gets an invisible overlay in their place, so its
// buttons work all the same. spumux is looked for in the tool folder first,
// then on PATH, and started directly (no shell) with VIDEO_FORMAT set; paths
// its script cannot carry reach it under names of our own (tool_names.h).
// Failed when the picture cannot be encoded or spumux cannot run or fails
// (with the reason in `run.error`); Cancelled when the beat's receiver asked
// to stop. Only a Done page leaves `outputPath`; the plain video, the script
// and spumux's messages are removed in every case.
[[nodiscard]] MenuResult MultiplexPage(const PageData& page, const std::string& outputPath,
                                       MenuRun& run);

// MultiplexPage for every page into MenuVideoPath(tempFolder, N), in page
// order, up to the first page that does not end Done (whose result it
// returns). Done without pages.
[[nodiscard]] MenuResult BuildMenuVideos(const std::vector<PageData>& pages,
                                         const std::string& tempFolder, MenuRun& run);

} // namespace morvane::authoring::menus
