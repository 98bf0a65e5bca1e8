// Maps rendered colours onto a 16-entry colour table, matching in OKLab.
#pragma once

#include "image.h"
#include "tables.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace artgen {

struct DitherError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using DitherPairs = std::vector<std::pair<int, int>>;

// dither.txt: lines "table a b", # comments. Returns the pairs per table.
std::array<DitherPairs, TableCount> ParseDitherPairs(std::string_view text);

struct Lab {
    double L, A, B;
};
Lab ToOklab(Rgb c);

// Colours between a listed pair get an ordered (Bayer) dither by pixel position;
// every other colour snaps to its nearest entry. Error diffusion is ruled out on
// purpose: a changed eye would ripple into pixels outside the face and sprite
// crops would no longer match their scenes. Each output pixel depends only on
// its own rendered colour and position.
class Quantiser {
public:
    Quantiser(const std::array<Rgb, 16>& colours, DitherPairs pairs);
    std::uint8_t Pixel(Rgb c, int x, int y);
    // x0, y0: position of the image's top-left pixel in scene coordinates.
    IndexImage Quantise(const RgbImage& img, int x0 = 0, int y0 = 0);
    // As Quantise, but a pixel blended across an edge (its colour is no entry
    // and differs sharply from a neighbour's) takes the entry of the plain
    // neighbour nearest to it: one side of the edge, never a third colour.
    IndexImage QuantiseAcrossEdges(const RgbImage& img);

private:
    struct Choice {
        std::uint8_t A, B;   // A == B: a plain snap
        std::uint8_t Level;  // 0..16: how many of 16 Bayer cells take B
    };
    Choice Choose(Rgb c) const;

    std::array<Lab, 16> lab_{};
    DitherPairs pairs_;
    std::unordered_map<std::uint32_t, Choice> cache_;
};

}  // namespace artgen
