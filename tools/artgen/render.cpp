/*
 * Renders SVG text to an RGB picture with librsvg and cairo. The document is parsed from memory
 * and the whole surface painted with the background. The document is drawn into a viewport the
 * size of the surface, and the surface's words are unpacked into an RgbImage. Every failure throws
 * RenderError, and the unique_ptrs release the handle, surface and context on each path.
 */
#include "render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>
#include <string>

namespace artgen {
namespace {

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

// Takes ownership of the GError so it is freed after its message is copied into the returned
// string. A null error gives a fallback text.
std::string TakeMessage(GError* e) {
    std::unique_ptr<GError, GErrorFree> owned(e);
    return e ? e->message : "unknown error";
}

}  // namespace

RgbImage RenderSvg(std::string_view svgText, int width, int height, Rgb background) {
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &error),
        &g_object_unref);
    if (!handle) throw RenderError("librsvg cannot parse the SVG: " + TakeMessage(error));

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
    cairo_set_source_rgb(cr.get(), background.R / 255.0, background.G / 255.0, background.B / 255.0);
    // Painting before rendering makes every transparent area composite onto the background.
    cairo_paint(cr.get());

    // The viewport spans the whole surface, so librsvg fits the document to width x height.
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
        throw RenderError("librsvg cannot render the SVG: " + TakeMessage(error));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        throw RenderError(std::string("cairo: ") + cairo_status_to_string(cairo_status(cr.get())));
    // Cairo must finish pending drawing before the raw data is read.
    cairo_surface_flush(surface.get());

    // The background is opaque, so the premultiplied pixels are plain RGB.
    RgbImage out(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // ARGB32 stores red in bits 16..23, green in 8..15 and blue in 0..7. The alpha byte is
            // dropped.
            const std::uint32_t p = row[x];
            out.At(x, y) = {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                            static_cast<std::uint8_t>(p)};
        }
    }
    return out;
}

}  // namespace artgen
