#include "outlines.h"

#include <algorithm>

namespace artgen {

void ThinOutlines(IndexImage& img, const std::vector<std::uint8_t>& lineEntries) {
    for (int y = 1; y + 1 < img.Height; ++y)
        for (int x = 1; x + 1 < img.Width; ++x) {
            const std::uint8_t c = img.At(x, y);
            if (std::find(lineEntries.begin(), lineEntries.end(), c) == lineEntries.end()) continue;
            // (sx, sy) points from the corner into the step: the line comes in
            // beside it and leaves above or below it (or the other way round).
            for (const int sx : {-1, 1})
                for (const int sy : {-1, 1}) {
                    const bool corner = img.At(x + sx, y) == c && img.At(x, y + sy) == c &&
                                        img.At(x + sx, y + sy) != c && img.At(x - sx, y) != c &&
                                        img.At(x, y - sy) != c && img.At(x - sx, y - sy) != c;
                    if (!corner) continue;
                    const std::uint8_t beside = img.At(x - sx, y), across = img.At(x, y - sy);
                    img.At(x, y) = beside == across ? beside : img.At(x - sx, y - sy);
                    goto next;
                }
        next:;
        }
}

}  // namespace artgen
