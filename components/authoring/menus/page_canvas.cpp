/*
 * Renders the pictures of one menu page. Every layer is drawn on a design-size ARGB surface: the
 * BackGround layer gets antialiased text on the page colour. When text highlighting is on, the
 * Image, Select and Action layers start filled with the key colour and receive every label again,
 * in their own colour, as one-bit text. The constructor picks the fonts, opens the layers and
 * draws the watermark; DrawLabel and DrawDisabledLabel then add text, and SaveLayers finally
 * scales each opened layer to the output height and writes it as a PNG in the temporary folder.
 */
#include "components/authoring/menus/page_canvas.h"

#include <algorithm>
#include <utility>

#include "components/authoring/menus/png_file.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring::menus {

namespace {

// Larger sizes only cost time: nothing beyond the canvas is visible anyway.
constexpr int kMaxFontSize = 4096;
// Below this a watermark is no longer readable; a text that does not fit even
// so is wrapped and clipped like any label.
constexpr int kMinWatermarkFontSize = 8;

// argb packs alpha in bits 24-31, then red, green and blue; 0x80FF0000 is red at alpha 128/255.
void SetColor(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

bool FamilyInstalled(PangoFontMap* fontMap, const std::string& name) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    // The match ignores ASCII case. Only the array is freed, since the families themselves belong
    // to the font map.
    pango_font_map_list_families(fontMap, &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), name.c_str()) == 0;
    }
    g_free(families);
    return found;
}

// A regular font of `size` pixels; an unknown family becomes the system's
// sans-serif. No font (nothing is drawn with it) when the size is not positive.
PangoFontDescriptionPtr MakeFont(PangoFontMap* fontMap, const std::string& family, int32_t size) {
    if (size <= 0) {
        return nullptr;
    }
    PangoFontDescriptionPtr font(pango_font_description_new());
    pango_font_description_set_family(font.get(), FamilyInstalled(fontMap, family) ? family.c_str()
                                                                                   : "sans-serif");
    pango_font_description_set_style(font.get(), PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(font.get(), PANGO_WEIGHT_NORMAL);
    // Sizes above kMaxFontSize are clamped; the absolute size is in Pango units, that is pixels
    // times PANGO_SCALE.
    pango_font_description_set_absolute_size(font.get(),
                                             double(std::min(size, kMaxFontSize)) * PANGO_SCALE);
    return font;
}

PangoLayoutPtr MakeLayout(PangoContext* context, std::string_view text,
                          const PangoFontDescription* font, double width) {
    PangoLayoutPtr layout(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), font);
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    // Lines break at word boundaries, or inside a word when that word alone is wider than the
    // width.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
    // Pango wants valid UTF-8; a caption taken from a file name may hold other
    // bytes, which are shown as replacement characters.
    const std::string valid = unicode::DisplayUtf8(text);
    pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(valid.size()));
    return layout;
}

// Draws `source` (720 x 540) onto the whole of `target` (720 x H).
void DrawScaled(cairo_surface_t* target, cairo_surface_t* source, cairo_filter_t filter) {
    CairoContext cr(cairo_create(target));
    // Only the height is scaled, by H / kDesignHeight; the layer and output surfaces both have
    // kDesignWidth columns.
    cairo_scale(cr.get(), 1.0,
                cairo_image_surface_get_height(target) / static_cast<double>(kDesignHeight));
    cairo_set_source_surface(cr.get(), source, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr.get());
    cairo_pattern_set_filter(pattern, filter);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // SOURCE replaces what the target held, so one output surface can be reused for every layer.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_surface_flush(target);
}

} // namespace

// For folder "/tmp/a", layer "Select" and page 2, the path is
// "/tmp/a/zem_dvd_menu_page_Select_2.png".
std::string MenuPicturePath(const std::string& folder, std::string_view layer, int pageIndex) {
    std::string path = folder;
    path += "/zem_dvd_menu_page_";
    path += layer;
    path += '_';
    path += std::to_string(pageIndex);
    path += ".png";
    return path;
}

PageCanvas::PageCanvas(const DrawingService& service, std::string tempFolder, int pageIndex,
                       int outputHeight, const PageStyle& style)
    : fontMap_(service.FontMap()), folder_(std::move(tempFolder)), pageIndex_(pageIndex),
      outputHeight_(outputHeight), textHighlight_(style.textHighlight) {
    // The fonts come first, and the BackGround layer is opened before the watermark is drawn,
    // because TextWidth and DrawText need that layer's contexts. A non-positive font size leaves
    // that font null, and any text using it is skipped.
    captionFont_ = MakeFont(fontMap_, style.fontName, style.fontSize);
    navigationFont_ = MakeFont(fontMap_, kNavigationFontName, kNavigationFontSize);

    OpenLayer(layers_[kBackground], style.backgroundColor, style.fontColor, true);
    DrawWatermark(style.watermark);
    // Without highlighting the three overlay layers are never opened; their null contexts make
    // DrawText skip them, and SaveLayers neither names nor writes them.
    if (textHighlight_) {
        OpenLayer(layers_[kImage], kKeyColor, style.imageColor, false);
        OpenLayer(layers_[kSelect], kKeyColor, style.selectColor, false);
        OpenLayer(layers_[kAction], kKeyColor, style.actionColor, false);
    }
}

PageCanvas::~PageCanvas() = default;

void PageCanvas::OpenLayer(Layer& layer, uint32_t fill, uint32_t textColor, bool antialias) {
    layer.textColor = textColor;
    layer.surface.reset(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDesignWidth, kDesignHeight));
    layer.cr.reset(cairo_create(layer.surface.get()));
    cairo_t* cr = layer.cr.get();
    // SOURCE puts the fill colour in as it is, alpha included, instead of blending it over the
    // empty surface; text is then blended with OVER.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColor(cr, fill);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    // Unhinted metrics on every layer, so a caption wraps at the same places
    // in the highlight pictures as in the BackGround picture.
    CairoFontOptions options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    if (!antialias) {
        // One bit per pixel, grid-fitted: the picture keeps exactly two colours.
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_FULL);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    // Each layer has its own Pango context, updated from its Cairo context, so layouts take that
    // layer's font options.
    layer.pango.reset(pango_font_map_create_context(fontMap_));
    pango_cairo_context_set_font_options(layer.pango.get(), options.get());
    pango_cairo_update_context(cr, layer.pango.get());
}

const PangoFontDescription* PageCanvas::Font(LabelFont font) const {
    return font == LabelFont::Caption ? captionFont_.get() : navigationFont_.get();
}

void PageCanvas::DrawText(Layer& layer, std::string_view text, const DesignRect& rect,
                          const PangoFontDescription* font, uint32_t color) {
    // Testing !(w > 0) rather than w <= 0 also rejects a NaN width or height.
    if (!layer.cr || font == nullptr || text.empty() || !(rect.width > 0) || !(rect.height > 0)) {
        return;
    }
    cairo_t* cr = layer.cr.get();
    PangoLayoutPtr layout = MakeLayout(layer.pango.get(), text, font, rect.width);
    // The clip cuts off text that wraps beyond the rectangle's height; save and restore keep the
    // clip from affecting later drawing.
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    SetColor(cr, color);
    cairo_move_to(cr, rect.x, rect.y);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

void PageCanvas::DrawLabel(std::string_view text, const DesignRect& rect, LabelFont font) {
    const PangoFontDescription* description = Font(font);
    // Each label goes on the BackGround layer and, with highlighting, on each overlay layer in
    // that layer's own colour.
    DrawText(layers_[kBackground], text, rect, description, layers_[kBackground].textColor);
    if (textHighlight_) {
        for (int i : {kImage, kSelect, kAction}) {
            DrawText(layers_[i], text, rect, description, layers_[i].textColor);
        }
    }
}

void PageCanvas::DrawDisabledLabel(std::string_view text, const DesignRect& rect) {
    // Only the BackGround layer gets a disabled label, so the label has no shape in the overlay
    // pictures.
    DrawText(layers_[kBackground], text, rect, navigationFont_.get(), kDisabledColor);
}

double PageCanvas::TextWidth(std::string_view text, const PangoFontDescription* font) {
    if (font == nullptr || text.empty() || !layers_[kBackground].pango) {
        return 0.0;
    }
    // The text is laid out at the full design width, so a text wider than the canvas wraps, and
    // the measured width is that of its longest line.
    PangoLayoutPtr layout = MakeLayout(layers_[kBackground].pango.get(), text, font, kDesignWidth);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

double PageCanvas::MeasureLabel(std::string_view text) {
    return TextWidth(text, navigationFont_.get());
}

void PageCanvas::DrawWatermark(std::string_view text) {
    const DesignRect& box = kWatermarkRect;
    const PangoFontDescription* font = navigationFont_.get();
    double width = TextWidth(text, font);
    PangoFontDescriptionPtr smaller;
    // Text widths grow about in proportion to the size: start from the
    // proportional size and step down until the whole text fits.
    int size = kNavigationFontSize;
    // For example, a font size of 20 and a text 300 wide in a 200-wide box give a first try at 20
    // * 200 / 300 = 13, never below kMinWatermarkFontSize.
    if (width > box.width) {
        size = std::max(kMinWatermarkFontSize,
                        static_cast<int>(kNavigationFontSize * box.width / width));
    }
    // Each pass measures with a new font one size smaller. When even kMinWatermarkFontSize does
    // not fit, the last font tried is used and DrawText clips the text.
    while (width > box.width && size >= kMinWatermarkFontSize) {
        smaller = MakeFont(fontMap_, kNavigationFontName, size);
        font = smaller.get();
        width = TextWidth(text, font);
        --size;
    }
    DrawText(layers_[kBackground], text, box, font, kWatermarkColor);
    // The recorded width is that of the text drawn, capped at the box width when the text was
    // still too wide.
    watermarkWidth_ = std::min(width, box.width);
}

LayerPaths PageCanvas::SaveLayers() {
    LayerPaths paths;
    paths.background = MenuPicturePath(folder_, "BackGround", pageIndex_);
    if (textHighlight_) {
        paths.image = MenuPicturePath(folder_, "Image", pageIndex_);
        paths.select = MenuPicturePath(folder_, "Select", pageIndex_);
        paths.action = MenuPicturePath(folder_, "Action", pageIndex_);
    }

    // One output surface of H rows is reused; each DrawScaled replaces its whole content before it
    // is written.
    CairoSurface output(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDesignWidth, outputHeight_));
    for (const Layer& layer : layers_) {
        if (layer.surface) {
            cairo_surface_flush(layer.surface.get());
        }
    }
    // Smooth scaling for the picture people see; nearest neighbour for the
    // overlay pictures, which must keep their two colours.
    DrawScaled(output.get(), layers_[kBackground].surface.get(), CAIRO_FILTER_BEST);
    (void)WritePngFile(output.get(), paths.background);
    // Overlay paths stay empty without highlighting, and only the layers that were opened are
    // written.
    if (textHighlight_) {
        const std::pair<int, const std::string*> overlays[] = {
            {kImage, &paths.image}, {kSelect, &paths.select}, {kAction, &paths.action}};
        for (const auto& [index, path] : overlays) {
            DrawScaled(output.get(), layers_[index].surface.get(), CAIRO_FILTER_NEAREST);
            (void)WritePngFile(output.get(), *path);
        }
    }
    return paths;
}

} // namespace morvane::authoring::menus
