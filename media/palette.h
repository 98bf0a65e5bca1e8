#pragma once
#include <array>
#include <cstdint>

namespace tokivu {

// 32 colours of three 4-bit levels (red, green, blue), each level v meaning
// v x 17; every picture's colours but one panel colour are among them. The
// resource generator quantises the pictures to these.
struct PaletteLevels {
    uint8_t Red, Green, Blue;
};
extern const std::array<PaletteLevels, 32> PaletteTable;

}  // namespace tokivu
