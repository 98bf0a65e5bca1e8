#include "shading.h"

#include <algorithm>

namespace artgen {

void DitherShadeBorders(IndexImage& img, const DitherPairs& pairs) {
    const auto paired = [&](int a, int b) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
            return (p.first == a && p.second == b) || (p.first == b && p.second == a);
        });
    };
    const IndexImage before = img;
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
                    // Across the band the lower entry takes the even squares.
                    const int low = std::min(own, other), high = std::max(own, other);
                    img.At(x, y) = static_cast<std::uint8_t>((x + y) % 2 ? high : low);
                    break;
                }
            }
        }
}

}  // namespace artgen
