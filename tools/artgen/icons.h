// The desktop icons: her face with open eyes, cut to the clock's hexagon.
#pragma once

#include "pictures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct IconFile {
    std::string name;  // icon-<size>.png or icon.svg
    std::vector<std::uint8_t> bytes;
};

// The pixel-art size: the clock's own pixels 1:1. Larger icons repeat each
// pixel a whole number of times; smaller ones are rendered at their size.
inline constexpr int kIconArtSize = 128;
inline constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

// Returns false (and reports) when the pose file the icon is cut from does not exist.
bool buildIcons(const ArtSources& art, std::vector<IconFile>& out, Report& report);

}  // namespace artgen
