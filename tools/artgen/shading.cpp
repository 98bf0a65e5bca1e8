#include "shading.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "specks.h"

namespace artgen {

void DitherShadeBorders(IndexImage& img, const DitherPairs& pairs) {
    const auto paired = [&](int a, int b) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
            return (p.first == a && p.second == b) || (p.first == b && p.second == a);
        });
    };
    const IndexImage before = img;
    std::vector<std::pair<int, int>> dots;
    constexpr int Side[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const int own = before.At(x, y);
            for (const auto& d : Side) {
                // Both tones must be at least three pixels deep across the
                // border: a line or a thin band (a crease, a strand) stays whole.
                const auto at = [&](int k) {
                    const int px = x + k * d[0], py = y + k * d[1];
                    return px < 0 || py < 0 || px >= img.Width || py >= img.Height ? -1 : before.At(px, py);
                };
                const int other = at(1);
                if (other != own && paired(own, other) && at(-1) == own && at(-2) == own && at(2) == other &&
                    at(3) == other) {
                    // Next to the border, half and half: across the band the
                    // lower entry takes the even squares.
                    const int low = std::min(own, other), high = std::max(own, other);
                    img.At(x, y) = static_cast<std::uint8_t>((x + y) % 2 ? high : low);
                    break;
                }
                const int beyond = at(2);
                if (other == own && beyond != own && paired(own, beyond) && at(-1) == own && at(-2) == own &&
                    at(3) == beyond && at(4) == beyond) {
                    // One pixel further in, one in four: the squares that touch
                    // the other tone's half of the band corner to corner, every
                    // other one along the border.
                    const int otherParity = beyond > own ? 1 : 0;
                    const int along = d[0] != 0 ? y : x;
                    if ((x + y) % 2 == otherParity && (along / 2) % 2 == 0) {
                        img.At(x, y) = static_cast<std::uint8_t>(beyond);
                        dots.emplace_back(x, y);
                        break;
                    }
                }
            }
        }
    // A dot the half-and-half band does not reach (a border that turns a
    // corner) would stand alone: it keeps its own tone.
    for (const auto& [x, y] : dots)
        if (IsIsolated(img, x, y)) img.At(x, y) = before.At(x, y);
}

}  // namespace artgen
