#include "outlines.h"

#include <algorithm>

namespace artgen {

void ThinOutlines(IndexImage& img, const std::vector<std::uint8_t>& lineEntries) {
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < img.Width && y < img.Height; };
    for (int y = 1; y + 1 < img.Height; ++y)
        for (int x = 1; x + 1 < img.Width; ++x) {
            const std::uint8_t c = img.At(x, y);
            if (std::find(lineEntries.begin(), lineEntries.end(), c) == lineEntries.end()) continue;
            int same = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    same += (dx || dy) && inside(x + dx, y + dy) && img.At(x + dx, y + dy) == c;
            if (same != 2) continue;
            const int sideX = img.At(x - 1, y) == c ? -1 : img.At(x + 1, y) == c ? 1 : 0;
            const int sideY = img.At(x, y - 1) == c ? -1 : img.At(x, y + 1) == c ? 1 : 0;
            if (!sideX || !sideY) continue;
            // The outer side lies away from both line neighbours.
            const std::uint8_t outer = img.At(x - sideX, y - sideY);
            const std::uint8_t besideOuter = img.At(x - sideX, y), belowOuter = img.At(x, y - sideY);
            if (besideOuter == c || belowOuter == c || outer == c) continue;
            img.At(x, y) = besideOuter == belowOuter ? besideOuter : outer;
        }
}

}  // namespace artgen
