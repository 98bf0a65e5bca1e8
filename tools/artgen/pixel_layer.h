// Hand-placed pixels: what the renderer cannot get right at 1:1 (a finger's
// tip, a step of a long outline) is drawn into the quantised picture by a
// small text file per scene, so the build stays reproducible.
#pragma once

#include "image.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace artgen {

struct PixelLayerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlacedRun {
    int X1, X2, Y;  // X1..X2 inclusive
    std::uint8_t Entry;
};

// Lines "x y entry" or "x1-x2 y entry" (a run along the row); # starts a comment.
std::vector<PlacedRun> ParsePixelLayer(std::string_view text, std::string_view fileName);

// The layer art/pixels/<name>.txt ("pose7", "X13", "A72"), or none when there is no file.
std::vector<PlacedRun> LoadPixelLayer(const std::filesystem::path& artDir, const std::string& name);

// Throws when a run leaves the picture: a layer drawn for another size is a mistake.
void ApplyPixelLayer(IndexImage& img, const std::vector<PlacedRun>& layer, std::string_view what);

}  // namespace artgen
