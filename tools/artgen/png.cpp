/*
 * Saves an RGB picture as PNG, enlarged by nearest neighbour, and throws when cairo cannot write
 * the file.
 */
#include "png.h"

#include <cairo.h>
#include <cstdint>
#include <stdexcept>

namespace artgen {

void WritePng(const RgbImage& img, int scale, const std::filesystem::path& file) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.Width * scale, img.Height * scale);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.Height * scale; ++y)
        for (int x = 0; x < img.Width * scale; ++x) {
            // Integer division maps each output pixel back to its source. With scale 4, output x
            // 0..3 all read source x 0.
            const Rgb c = img.At(x / scale, y / scale);
            // RGB24 keeps each pixel as a native 32-bit word with red in bits 16..23 and the top
            // byte unused.
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] =
                (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B;
        }
    // Direct writes to the surface data must be announced before cairo reads it.
    cairo_surface_mark_dirty(s);
    const cairo_status_t st = cairo_surface_write_to_png(s, file.string().c_str());
    // Destroyed before the status check so that the throw does not leak the surface.
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string() + ": " + cairo_status_to_string(st));
}

}  // namespace artgen
