// Single pixels that belong to no shape: what a rendered edge leaves behind
// after quantising, and what a pixel artist would never place by accident.
#pragma once

#include "image.h"

#include <cstdint>
#include <vector>

namespace artgen {

// More lone pixels than this in a scene is edge dirt, not sparkles placed on purpose.
inline constexpr int MostIsolatedPixels = 150;

// A pixel whose entry matches none of its 8 neighbours. Pixels on the border
// compare with the neighbours they have. The cells of a 50 % checkerboard
// dither are not isolated: their diagonal neighbours match.
bool IsIsolated(const IndexImage& img, int x, int y);
int CountIsolated(const IndexImage& img);

// Gives every isolated pixel the entry most of its neighbours have (on a tie,
// the one nearest in the table's order to its own). Decided on the picture as
// it came in, so the result does not depend on the order of the pixels.
void RemoveIsolated(IndexImage& img);

// A clump of two or three pixels of one of `tones` (the hair's) lying wholly
// inside another of them: a strand end the render broke off, which a pixel
// artist would not leave. Each takes the entry around it; clumps of other
// entries (a highlight, a lash) and clumps on a border between two tones stay.
void RemoveFragments(IndexImage& img, const std::vector<std::uint8_t>& tones);

}  // namespace artgen
