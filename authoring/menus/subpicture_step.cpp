#include "authoring/menus/subpicture_step.h"

#include <unistd.h>

#include "authoring/menus/cairo_handles.h"
#include "authoring/menus/menu_video_encoder.h"
#include "authoring/menus/page_canvas.h"
#include "authoring/menus/png_file.h"
#include "authoring/menus/subpicture_script.h"
#include "platform/process/process.h"

namespace morvane::authoring::menus {

namespace {

// Runs spumux on `script`, reading `input` and writing `output`. True when it
// ran and reported success.
bool RunSpumux(const std::string& script, const std::string& input, const std::string& output,
               bool isPal, const std::string& toolFolder) {
    namespace process = morvane::process;
    const std::string program = process::FindProgram("spumux", toolFolder);
    if (program.empty()) {
        return false;
    }
    process::SpawnOptions options;
    options.argv = {program, script};
    options.extraEnv = {isPal ? "VIDEO_FORMAT=PAL" : "VIDEO_FORMAT=NTSC"};
    options.stdIn = process::Redirect::ReadFile(input);
    options.stdOut = process::Redirect::WriteFile(output);
    options.stdErr = process::Redirect::Null();
    std::optional<process::Child> child = process::Spawn(options);
    return child && child->Wait().Success();
}

// A picture of the output size in the key colour only: an overlay that shows
// nothing. False when it cannot be written.
bool WriteBlankOverlay(const std::string& path, bool isPal) {
    CairoSurface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDesignWidth, isPal ? 576 : 480));
    CairoContext cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1 / 255.0, 1 / 255.0, 1 / 255.0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_surface_flush(surface.get());
    return WritePngFile(surface.get(), path);
}

} // namespace

std::string MenuVideoPath(const std::string& folder, int pageIndex) {
    return folder + "/menu_" + std::to_string(pageIndex) + ".mpg";
}

int MultiplexPage(const PageData& page, const std::string& outputPath, bool isPal,
                  const std::string& toolFolder) {
    const std::string plainVideo = outputPath + ".mpg";
    if (EncodeMenuVideo(page.background, plainVideo, isPal) != 0) {
        return 1;
    }
    // spumux defines the buttons only together with an overlay picture; a page
    // drawn without highlight pictures gets an invisible one, so that its
    // buttons still work.
    PageData overlaid = page;
    const std::string blank = outputPath + ".blank.png";
    bool blankWritten = false;
    for (std::string* picture : {&overlaid.image, &overlaid.select, &overlaid.action}) {
        if (picture->empty()) {
            blankWritten = blankWritten || WriteBlankOverlay(blank, isPal);
            *picture = blank;
        }
    }
    const std::string script = outputPath + ".xml";
    const bool ran = WriteSubpictureScript(script, overlaid) &&
                     RunSpumux(script, plainVideo, outputPath, isPal, toolFolder);
    if (!ran) {
        ::unlink(outputPath.c_str());
    }
    if (blankWritten) {
        ::unlink(blank.c_str());
    }
    ::unlink(script.c_str());
    ::unlink(plainVideo.c_str());
    return 0;
}

int32_t BuildMenuVideos(const std::vector<PageData>& pages, const std::string& tempFolder,
                        bool isPal, const std::string& toolFolder) {
    for (size_t n = 0; n < pages.size(); ++n) {
        if (MultiplexPage(pages[n], MenuVideoPath(tempFolder, static_cast<int>(n)), isPal,
                          toolFolder) != 0) {
            return 1;
        }
    }
    return 0;
}

} // namespace morvane::authoring::menus
