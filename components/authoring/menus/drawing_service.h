// The fonts of one drawing run, such as all pages of one menu layout: made at
// the start and released at the end together with every cache they built, so
// nothing of a run stays behind in the process.
#pragma once

#include "components/authoring/menus/cairo_handles.h"

namespace morvane::authoring::menus {

class DrawingService {
public:
    DrawingService() : fontMap_(pango_cairo_font_map_new()) {}
    DrawingService(const DrawingService&) = delete;
    DrawingService& operator=(const DrawingService&) = delete;

    PangoFontMap* FontMap() const { return fontMap_.get(); }

private:
    std::unique_ptr<PangoFontMap, GObjectDeleter> fontMap_;
};

} // namespace morvane::authoring::menus
