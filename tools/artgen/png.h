#pragma once
#include <filesystem>

#include "image.h"

namespace artgen {

// Writes the picture as PNG, each pixel as a scale x scale block.
void WritePng(const RgbImage& img, int scale, const std::filesystem::path& file);

}  // namespace artgen
