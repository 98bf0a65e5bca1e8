#pragma once
#include <array>
#include <cstdint>

namespace tokivu {

// 32 colours of three 4-bit levels (red, green, blue); every picture's
// colours but one panel colour are among them.
struct PaletteLevels {
    uint8_t Red, Green, Blue;
};
extern const std::array<PaletteLevels, 32> PaletteTable;

struct PaletteEntry {
    uint8_t Red, Green, Blue, Flags;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
using ClockPalette = std::array<PaletteEntry, 32>;

// Each 4-bit level v becomes v x 17. The palette only matters on displays with
// a hardware colour table; on a true-colour display selecting and realizing it
// changes nothing, so it is built once and never selected.
ClockPalette MakePalette();

}  // namespace tokivu
