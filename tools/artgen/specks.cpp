#include "specks.h"

#include <array>
#include <cstdlib>

namespace artgen {

bool IsIsolated(const IndexImage& img, int x, int y) {
    const std::uint8_t c = img.At(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx || dy) && nx >= 0 && ny >= 0 && nx < img.Width && ny < img.Height && img.At(nx, ny) == c)
                return false;
        }
    return true;
}

int CountIsolated(const IndexImage& img) {
    int n = 0;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) n += IsIsolated(img, x, y);
    return n;
}

void RemoveIsolated(IndexImage& img) {
    const IndexImage before = img;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            if (!IsIsolated(before, x, y)) continue;
            std::array<int, 16> votes{};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < img.Width && ny < img.Height)
                        ++votes[before.At(nx, ny)];
                }
            const int own = before.At(x, y);
            int best = -1;
            for (int c = 0; c < 16; ++c) {
                const auto v = votes[static_cast<std::size_t>(c)];
                if (!v) continue;
                if (best < 0 || v > votes[static_cast<std::size_t>(best)] ||
                    (v == votes[static_cast<std::size_t>(best)] && std::abs(c - own) < std::abs(best - own)))
                    best = c;
            }
            img.At(x, y) = static_cast<std::uint8_t>(best);
        }
}

}  // namespace artgen
