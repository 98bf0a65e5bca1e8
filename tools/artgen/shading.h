// Where a form turns from light to shade, a pixel artist lets the two tones
// meet in a checkerboard rather than along a hard cut.
#pragma once

#include "image.h"
#include "quantise.h"

namespace artgen {

// Along every border between two entries that form a dither pair, where both
// are at least three pixels deep, the pixels on either side of it become a
// two-pixel band of 50 % checkerboard of the two. Decided on the picture as it
// came in.
void DitherShadeBorders(IndexImage& img, const DitherPairs& pairs);

}  // namespace artgen
