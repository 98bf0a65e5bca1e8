// The desktop icons: her face with open eyes, cut to the clock's hexagon.
#pragma once

#include "pictures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct IconFile {
    std::string Name;  // icon-<size>.png or icon.svg
    std::vector<std::uint8_t> Bytes;
};

// The pixel-art size: the clock's own pixels 1:1. Larger icons repeat each
// pixel a whole number of times; smaller ones are rendered at their size.
inline constexpr int IconArtSize = 128;
inline constexpr std::array<int, 6> IconSizes = {16, 32, 48, 64, 128, 256};

// Returns false (and reports) when the pose file the icon is cut from does not exist.
bool BuildIcons(const ArtSources& art, std::vector<IconFile>& out, Report& report);

}  // namespace artgen
