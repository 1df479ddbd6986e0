// The pictures of one menu page: drawn on a 720 x 540 design canvas and written
// as 720 x H PNG files (H = 480 for NTSC, 576 for PAL) into the project's
// temporary folder.
//
// The BackGround picture becomes the menu's video frame. In text-highlight mode
// three more pictures make the button overlay: Image (normal state), Select
// (highlighted) and Action (activated). Those three are filled with the key
// colour 0xFF010101 and their text is drawn without anti-aliasing, so each holds
// exactly two colours: the key colour and its text colour.
//
// Drawing failures (a font that cannot be loaded, a file that cannot be
// written) are not reported: the picture stays incomplete or unwritten, as the
// caller expects of this renderer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "components/authoring/menus/cairo_handles.h"
#include "components/authoring/menus/drawing_service.h"
#include "components/authoring/menus/text_menu_layout.h"
#include "platform/maker/addresses.h"

namespace morvane::authoring::menus {

inline constexpr int kDesignWidth = 720;
inline constexpr int kDesignHeight = 540;
inline constexpr uint32_t kKeyColor = 0xFF010101;
inline constexpr uint32_t kDisabledColor = 0xFF878787;
inline constexpr uint32_t kWatermarkColor = 0xFFFFFFFF;
inline constexpr const char* kNavigationFontName = "Verdana";
inline constexpr int kNavigationFontSize = 24;

// The text drawn at the bottom right of every BackGround picture: our web
// address, unless the application sets another text.
inline constexpr std::string_view kDefaultWatermarkText = maker::kHost;

// Fonts and colours of a page, as the text menu wizard holds them. Colours are
// 0xAARRGGBB.
struct PageStyle {
    std::string fontName = "Verdana";
    int32_t fontSize = 24; // pixels
    uint32_t backgroundColor = 0xFF3A6EA5;
    uint32_t fontColor = 0xFFFFFFFF;
    uint32_t imageColor = kKeyColor;
    uint32_t selectColor = 0xFFF0FF00;
    uint32_t actionColor = 0xFFF0FF00;
    bool textHighlight = true; // draw the Image, Select and Action pictures too
    std::string watermark{kDefaultWatermarkText};
};

// A rectangle on the design canvas.
struct DesignRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The watermark's box: the right end of the navigation row, inside the
// title-safe area. The text is shown whole in it on one line: when it is
// wider than the box at the navigation font's size, a smaller size is taken.
inline constexpr DesignRect kWatermarkRect{
    double(WatermarkArea(kTitleSafeArea).left), double(WatermarkArea(kTitleSafeArea).top),
    double(WatermarkArea(kTitleSafeArea).right - WatermarkArea(kTitleSafeArea).left),
    double(WatermarkArea(kTitleSafeArea).bottom - WatermarkArea(kTitleSafeArea).top)};

enum class LabelFont { Caption, Navigation };

// Paths of the written pictures; image, select and action are empty unless
// the page is in text-highlight mode.
struct LayerPaths {
    std::string background, image, select, action;
};

// The file name of one picture: "<folder>/zem_dvd_menu_page_<Layer>_<page>.png".
std::string MenuPicturePath(const std::string& folder, std::string_view layer, int pageIndex);

class PageCanvas {
public:
    // Creates the surfaces, fills them and draws the watermark. The fonts come
    // from `service`, which must outlive the canvas.
    PageCanvas(const DrawingService& service, std::string tempFolder, int pageIndex,
               int outputHeight, const PageStyle& style);
    ~PageCanvas();
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // Draws `text` into `rect`: from the top-left corner, left-aligned, wrapped
    // at words within the width and clipped to the rectangle. On the BackGround
    // picture in the font colour; in text-highlight mode also on the Image,
    // Select and Action pictures in their colours.
    void DrawLabel(std::string_view text, const DesignRect& rect, LabelFont font);
    // Draws `text` in grey with the navigation font, on the BackGround only.
    void DrawDisabledLabel(std::string_view text, const DesignRect& rect);
    // Width in pixels of `text` laid out with the navigation font in the
    // rectangle (0, 0, 720, 30).
    double MeasureLabel(std::string_view text);
    // Writes the pictures scaled to 720 x H and returns their paths (also
    // those of files that could not be written).
    LayerPaths SaveLayers();
    // Width in pixels of the watermark as drawn (0 when none is drawn).
    double WatermarkWidth() const { return watermarkWidth_; }

private:
    struct Layer {
        CairoSurface surface;
        CairoContext cr;
        PangoContextPtr pango;
        uint32_t textColor = 0;
    };
    enum { kBackground = 0, kImage, kSelect, kAction, kLayerCount };

    void OpenLayer(Layer& layer, uint32_t fill, uint32_t textColor, bool antialias);
    void DrawText(Layer& layer, std::string_view text, const DesignRect& rect,
                  const PangoFontDescription* font, uint32_t color);
    const PangoFontDescription* Font(LabelFont font) const;
    double TextWidth(std::string_view text, const PangoFontDescription* font);
    void DrawWatermark(std::string_view text);

    PangoFontMap* fontMap_; // owned by the drawing service
    std::string folder_;
    int pageIndex_;
    int outputHeight_;
    bool textHighlight_;
    Layer layers_[kLayerCount];
    PangoFontDescriptionPtr captionFont_; // null when the size is not positive
    PangoFontDescriptionPtr navigationFont_;
    double watermarkWidth_ = 0;
};

} // namespace morvane::authoring::menus
