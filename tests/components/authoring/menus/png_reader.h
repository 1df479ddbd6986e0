// Reading back the PNG pictures the renderer writes.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <cairo.h>

namespace morvane::authoring::menus::test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, row by row

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    std::set<uint32_t> Colours() const { return {pixels.begin(), pixels.end()}; }
    // Whether any pixel inside [x0, x1) x [y0, y1) differs from `colour`.
    bool AnyOtherThan(uint32_t colour, int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (At(x, y) != colour) {
                    return true;
                }
            }
        }
        return false;
    }
};

// The picture, or an empty one (width 0) when the file cannot be read.
inline Picture ReadPng(const std::string& path) {
    Picture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < picture.height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

} // namespace morvane::authoring::menus::test
