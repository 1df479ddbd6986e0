// Owning handles for the Cairo, Pango and GLib objects the menu renderer uses.
#pragma once

#include <memory>

#include <cairo.h>
#include <glib-object.h>
#include <pango/pangocairo.h>

namespace morvane::authoring::menus {

// Each deleter hands its pointer to the library's own release call, so the unique_ptr aliases
// below release the object when they go out of scope; they are noexcept because unique_ptr calls
// them from its destructor.
struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
// cairo_destroy drops one reference; the context is freed only when none remain.
struct CairoContextDeleter {
    void operator()(cairo_t* c) const noexcept { cairo_destroy(c); }
};
struct CairoPatternDeleter {
    void operator()(cairo_pattern_t* p) const noexcept { cairo_pattern_destroy(p); }
};
struct CairoFontOptionsDeleter {
    void operator()(cairo_font_options_t* o) const noexcept { cairo_font_options_destroy(o); }
};
// A font description is not reference counted: pango_font_description_free frees it outright, so
// it must have a single owner.
struct PangoFontDescriptionDeleter {
    void operator()(PangoFontDescription* d) const noexcept { pango_font_description_free(d); }
};
// Any GObject (PangoLayout, PangoContext, ...).
struct GObjectDeleter {
    // Takes gpointer so one deleter fits every GObject pointer type; g_object_unref drops one
    // reference, so the handle must be given a reference it owns.
    void operator()(gpointer o) const noexcept { g_object_unref(o); }
};

using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextDeleter>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;
using CairoFontOptions = std::unique_ptr<cairo_font_options_t, CairoFontOptionsDeleter>;
using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionDeleter>;
using PangoLayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;
using PangoContextPtr = std::unique_ptr<PangoContext, GObjectDeleter>;

} // namespace morvane::authoring::menus
