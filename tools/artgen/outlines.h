// Outlines as a pixel artist draws them: one pixel wide, with no doubled
// corner where a line steps to the next row or column.
#pragma once

#include "image.h"

#include <vector>

namespace artgen {

// Removes the corner pixel of every step of a one-pixel line in one of the
// given entries: a pixel of that entry with a neighbour of it beside and one
// above or below, none between those two and none on the opposite sides. Its
// place takes the colour of the outer side of the step, and the line runs on
// diagonally. Runs top to bottom, left to right, on the picture as it is
// changed, so two neighbouring corners never both go and cut the line.
void ThinOutlines(IndexImage& img, const std::vector<std::uint8_t>& lineEntries);

}  // namespace artgen
