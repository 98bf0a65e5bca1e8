/*
 * Finds and cleans up stray pixels in an indexed picture. IsIsolated is the single test shared by
 * CountIsolated, RemoveIsolated and shading's dot check. Both removal passes read from an
 * unchanged copy and write into the picture, so each pixel's fate is decided on the input alone.
 */
#include "specks.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace artgen {

bool IsIsolated(const IndexImage& img, int x, int y) {
    const std::uint8_t c = img.At(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // Any one matching in-bounds neighbour is enough. A corner pixel has only three
            // neighbours to compare with.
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
            // Votes are indexed by entry, so entries must be 0..15.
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
                // For example, five neighbours of entry 3 and three of 7 give 3. For own entry 4
                // with a tie between 2 and 9, 2 wins. An exact distance tie such as 3 and 5 keeps
                // the lower entry, since the scan goes upward and the test is strict.
                if (best < 0 || v > votes[static_cast<std::size_t>(best)] ||
                    (v == votes[static_cast<std::size_t>(best)] && std::abs(c - own) < std::abs(best - own)))
                    best = c;
            }
            img.At(x, y) = static_cast<std::uint8_t>(best);
        }
}

void RemoveFragments(IndexImage& img, const std::vector<std::uint8_t>& tones) {
    const auto isTone = [&](std::uint8_t c) {
        return std::find(tones.begin(), tones.end(), c) != tones.end();
    };
    const IndexImage before = img;
    std::vector<bool> seen(before.Pixels.size());
    std::vector<int> clump;
    // Each unseen hair-tone pixel starts a new clump. `seen` ensures every clump is examined once.
    for (int start = 0; start < static_cast<int>(before.Pixels.size()); ++start) {
        const std::uint8_t c = before.Pixels[static_cast<std::size_t>(start)];
        if (seen[static_cast<std::size_t>(start)] || !isTone(c)) continue;
        // The whole 8-connected clump of entry c.
        clump.assign(1, start);
        seen[static_cast<std::size_t>(start)] = true;
        int surround = -1;
        bool oneSurround = true;
        // `clump` doubles as the breadth-first queue: it grows while being walked, and ends
        // holding the whole 8-connected clump.
        for (std::size_t i = 0; i < clump.size(); ++i) {
            const int x = clump[i] % before.Width, y = clump[i] / before.Width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((!dx && !dy) || nx < 0 || ny < 0 || nx >= before.Width || ny >= before.Height)
                        continue;
                    const int n = ny * before.Width + nx;
                    const std::uint8_t nc = before.Pixels[static_cast<std::size_t>(n)];
                    if (nc == c) {
                        if (!seen[static_cast<std::size_t>(n)]) {
                            seen[static_cast<std::size_t>(n)] = true;
                            clump.push_back(n);
                        }
                    } else if (surround < 0) {
                        surround = nc;
                    } else if (surround != nc) {
                        oneSurround = false;
                    }
                }
        }
        // Only clumps of two or three pixels qualify, and only if enclosed by a single entry that
        // is itself one of `tones`. A lone pixel or a clump of four or more is left.
        if (clump.size() < 2 || clump.size() > 3 || !oneSurround || surround < 0 ||
            !isTone(static_cast<std::uint8_t>(surround)))
            continue;
        // Writes go to img while all tests read `before`, so a filled clump cannot merge with a
        // later one.
        for (int p : clump) img.Pixels[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(surround);
    }
}

}  // namespace artgen
