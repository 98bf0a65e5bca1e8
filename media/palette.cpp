/*
 * Holds the 32 colour levels and expands them into a ClockPalette, scaling each 4-bit level by 17,
 * so 0 stays 0 and 15 becomes 255.
 */
#include "media/palette.h"

#include <cstddef>

namespace tokivu {

// The tables keep their rows as written.
// clang-format off

const std::array<PaletteLevels, 32> PaletteTable{{
    {0, 0, 0},    {1, 1, 1},    {8, 5, 7},    {13, 10, 12}, {4, 3, 1},    {5, 4, 3},
    {8, 7, 6},    {15, 7, 10},  {15, 11, 13}, {15, 13, 13}, {14, 13, 11}, {15, 15, 13},
    {15, 14, 15}, {12, 11, 9},  {11, 12, 15}, {15, 15, 15}, {15, 9, 11},  {14, 4, 9},
    {11, 11, 13}, {4, 3, 5},    {6, 6, 8},    {5, 4, 6},    {14, 3, 8},   {15, 6, 10},
    {15, 10, 13}, {15, 12, 14}, {10, 9, 11},  {12, 11, 13}, {14, 13, 13}, {14, 11, 11},
    {9, 9, 11},   {15, 15, 14},
}};

ClockPalette MakePalette() {
    ClockPalette palette{};
    for (std::size_t i = 0; i < PaletteTable.size(); ++i) {
        const PaletteLevels& l = PaletteTable[i];
        // Example: {15, 7, 10} becomes 255, 119, 170; the fourth byte of every entry is 0.
        palette[i] = {static_cast<uint8_t>(l.Red * 17), static_cast<uint8_t>(l.Green * 17),
                      static_cast<uint8_t>(l.Blue * 17), 0};
    }
    return palette;
}

// clang-format on

}  // namespace tokivu
