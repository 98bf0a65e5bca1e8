// Plain pixel buffers passed between the stages.
#pragma once

#include "tables.h"

#include <cstdint>
#include <vector>

namespace artgen {

// Row-major RGB picture: pixel (x, y) is element y * Width + x, so in a 4-wide image (1, 2) is
// element 9. At expects 0 <= x < Width and 0 <= y < Height.
struct RgbImage {
    int Width = 0, Height = 0;
    std::vector<Rgb> Pixels;

    RgbImage() = default;
    RgbImage(int w, int h) : Width(w), Height(h), Pixels(static_cast<std::size_t>(w) * h) {}
    Rgb& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    const Rgb& At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Pixels as colour table indices (0..15).
struct IndexImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;

    IndexImage() = default;
    IndexImage(int w, int h) : Width(w), Height(h), Pixels(static_cast<std::size_t>(w) * h) {}
    std::uint8_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }

    // Copies rectangle r, which must lie inside this image, into a new image whose origin is r's
    // top-left corner. With L=2, T=3, R=6, B=5 the result is 4x2, taken from columns 2..5 of rows
    // 3..4.
    IndexImage Crop(const Rect& r) const {
        IndexImage out(r.Width(), r.Height());
        for (int y = 0; y < out.Height; ++y)
            for (int x = 0; x < out.Width; ++x) out.At(x, y) = At(r.L + x, r.T + y);
        return out;
    }
};

}  // namespace artgen
