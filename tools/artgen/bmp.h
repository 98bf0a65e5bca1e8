// 4-bit uncompressed Windows BMP, the exact layout the clock ships.
#pragma once

#include "image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace artgen {

inline constexpr std::uint32_t BmpPixelOffset = 118;
inline constexpr std::uint32_t BmpResolution = 3000;  // pixels per metre, both axes

constexpr std::uint32_t BmpRowSize(int width) {
    return static_cast<std::uint32_t>((width * 4 + 31) / 32 * 4);
}
constexpr std::uint32_t BmpFileSize(int width, int height) {
    return BmpPixelOffset + BmpRowSize(width) * static_cast<std::uint32_t>(height);
}

// Bottom row first, left pixel in the high nibble, rows padded to 4 bytes.
std::vector<std::uint8_t> EncodeBmp4(const IndexImage& img, const std::array<Rgb, 16>& colours);

}  // namespace artgen
