#pragma once
#include <array>
#include <cstdint>

namespace tokivu {

// The ten fixed colours, as 0x00BBGGRR: red in the low byte.
inline constexpr std::array<uint32_t, 10> ColorTable{
    0x00FFFFFF,  // white
    0x00FF0000,  // blue
    0x00FFFF00,  // cyan
    0x0000FFFF,  // yellow
    0x00008000,  // green, half intensity
    0x00FF00FF,  // magenta
    0x000000FF,  // red
    0x00800080,  // purple
    0x00C0C0C0,  // silver
    0x00000000,  // black
};

// Marks the wandering colour as one to be matched to the palette; a
// true-colour surface draws it as it is.
inline constexpr uint32_t PaletteRelative = 0x02000000;

}  // namespace tokivu
