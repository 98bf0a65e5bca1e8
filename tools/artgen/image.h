// Plain pixel buffers passed between the stages.
#pragma once

#include "tables.h"

#include <cstdint>
#include <vector>

namespace artgen {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Pixels as colour table indices (0..15).
struct IndexImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    IndexImage() = default;
    IndexImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    IndexImage crop(const Rect& r) const {
        IndexImage out(r.width(), r.height());
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) out.at(x, y) = at(r.l + x, r.t + y);
        return out;
    }
};

}  // namespace artgen
