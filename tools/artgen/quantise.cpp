/*
 * Matches rendered colours to a 16-entry table in OKLab. Each distinct colour is decided once by
 * Choose: either a plain entry, or a pair from dither.txt with a Bayer level. Pixel caches that
 * choice and applies the threshold for the pixel's position. ParseDitherPairs produces the
 * per-table pair lists the constructor takes. QuantiseAcrossEdges runs Quantise first and then
 * rewrites blended edge pixels from their plain neighbours.
 */
#include "quantise.h"

#include "data_lines.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace artgen {
namespace {

// A cell shows B when the choice's Level exceeds its threshold here. So level k gives exactly k of
// the 16 cells to B.
constexpr int Bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Colours this close to an entry are that entry, never a dither.
constexpr double SnapDistance = 0.02;

// Of the 4 x 4 Bayer levels only 0, 6 to 10 and 16 leave no cell without a
// diagonal partner: sparser patterns are a field of lone specks. A level is
// moved to the nearest of those.
int DenseLevel(int level) {
    // Examples: 2 gives 0, 4 gives 6, 12 gives 10, and 14 gives 16.
    if (level <= 2) return 0;
    if (level < 6) return 6;
    if (level >= 14) return 16;
    if (level > 10) return 10;
    return level;
}

double Linear(std::uint8_t v) {
    const double c = v / 255.0;
    // Standard sRGB decoding to linear light, which the OKLab transform expects.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Dist2(const Lab& p, const Lab& q) {
    const double dl = p.L - q.L, da = p.A - q.A, db = p.B - q.B;
    // Squared distance; callers compare it with squared thresholds so no square root is needed.
    return dl * dl + da * da + db * db;
}

// Neighbours further apart than this (OKLab) stand on two sides of an edge;
// the steps of a smooth fill are far smaller.
constexpr double EdgeContrast = 0.06;

}  // namespace

Lab ToOklab(Rgb c) {
    // The standard OKLab transform: linear RGB to a cone-like space, cube root, then a second
    // matrix to L, a and b.
    const double r = Linear(c.R), g = Linear(c.G), b = Linear(c.B);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

std::array<DitherPairs, TableCount> ParseDitherPairs(std::string_view text) {
    std::array<DitherPairs, TableCount> out;
    ForEachRecord(text, [&](int lineNo, std::istringstream& fields) {
        const auto fail = [&](const std::string& why) {
            throw DitherError("dither.txt line " + std::to_string(lineNo) + ": " + why);
        };
        std::string table;
        fields >> table;
        int a = -1, b = -1;
        std::string extra;
        if (!(fields >> a >> b) || (fields >> extra)) fail("expected \"table a b\"");
        // A pair of one entry with itself would be a plain colour, so it is rejected.
        if (a < 0 || a > 15 || b < 0 || b > 15 || a == b) fail("entries must be two different 0..15");
        bool known = false;
        // Every table whose Name matches receives the pair, and no match at all is an error.
        for (const auto& t : Tables)
            if (t.Name == table) {
                out[static_cast<std::size_t>(t.Id)].emplace_back(a, b);
                known = true;
            }
        if (!known) fail("unknown table \"" + table + "\"");
    });
    return out;
}

Quantiser::Quantiser(const std::array<Rgb, 16>& colours, DitherPairs pairs) : pairs_(std::move(pairs)) {
    // Entries are converted once, so Choose only converts the incoming colour.
    for (std::size_t i = 0; i < 16; ++i) lab_[i] = ToOklab(colours[i]);
}

Quantiser::Choice Quantiser::Choose(Rgb c) const {
    const Lab p = ToOklab(c);
    int best = 0;
    // The comparison below is strict, so equally distant entries resolve to the lower index.
    double bestD = Dist2(p, lab_[0]);
    for (int i = 1; i < 16; ++i) {
        const double d = Dist2(p, lab_[static_cast<std::size_t>(i)]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    Choice choice{static_cast<std::uint8_t>(best), static_cast<std::uint8_t>(best), 0};
    // Within SnapDistance of an entry no dither is tried, even if a pair line passes closer.
    if (bestD < SnapDistance * SnapDistance) return choice;

    // Projects the colour onto the segment from a to b. t is its fraction along the segment,
    // clamped to the ends. A pair wins only if that point is closer than the best entry or earlier
    // pair.
    for (const auto& [a, b] : pairs_) {
        const Lab& pa = lab_[static_cast<std::size_t>(a)];
        const Lab& pb = lab_[static_cast<std::size_t>(b)];
        const Lab ab{pb.L - pa.L, pb.A - pa.A, pb.B - pa.B};
        const double len2 = ab.L * ab.L + ab.A * ab.A + ab.B * ab.B;
        double t = ((p.L - pa.L) * ab.L + (p.A - pa.A) * ab.A + (p.B - pa.B) * ab.B) / len2;
        t = std::clamp(t, 0.0, 1.0);
        const Lab on{pa.L + t * ab.L, pa.A + t * ab.A, pa.B + t * ab.B};
        const double d = Dist2(p, on);
        if (d < bestD) {
            bestD = d;
            // For example, t = 0.3 gives 4.8, which rounds to 5. DenseLevel raises that to 6, so 6
            // of the 16 cells take b.
            const int level = DenseLevel(static_cast<int>(std::lround(t * 16)));
            if (level == 0)
                choice = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a), 0};
            else if (level == 16)
                choice = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b), 0};
            else
                choice = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                          static_cast<std::uint8_t>(level)};
        }
    }
    return choice;
}

std::uint8_t Quantiser::Pixel(Rgb c, int x, int y) {
    // Packs the 24-bit colour as the cache key. This is why Pixel is not const.
    const std::uint32_t key = (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B;
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, Choose(c)).first;
    const Choice& ch = it->second;
    if (ch.A == ch.B) return ch.A;
    // Only the position modulo 4 matters, so the same colour always gives the same pattern at the
    // same scene spot.
    return ch.Level > Bayer4[y & 3][x & 3] ? ch.B : ch.A;
}

// The x0, y0 offset makes a crop dither exactly as the same pixels do in the full scene.
IndexImage Quantiser::Quantise(const RgbImage& img, int x0, int y0) {
    IndexImage out(img.Width, img.Height);
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) out.At(x, y) = Pixel(img.At(x, y), x0 + x, y0 + y);
    return out;
}

IndexImage Quantiser::QuantiseAcrossEdges(const RgbImage& img) {
    IndexImage out = Quantise(img);
    std::vector<Lab> lab(img.Pixels.size());
    std::vector<bool> plain(img.Pixels.size());
    for (std::size_t i = 0; i < img.Pixels.size(); ++i) {
        lab[i] = ToOklab(img.Pixels[i]);
        double nearest = Dist2(lab[i], lab_[0]);
        for (const Lab& entry : lab_) nearest = std::min(nearest, Dist2(lab[i], entry));
        // Plain means within snap distance of some entry; such pixels are never rewritten.
        plain[i] = nearest < SnapDistance * SnapDistance;
    }
    const auto index = [&](int x, int y) { return static_cast<std::size_t>(y) * img.Width + x; };
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const std::size_t i = index(x, y);
            if (plain[i]) continue;
            bool edge = false;
            int best = -1;
            double bestD = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((!dx && !dy) || nx < 0 || ny < 0 || nx >= img.Width || ny >= img.Height) continue;
                    const std::size_t n = index(nx, ny);
                    // An edge is any neighbour more than EdgeContrast away in OKLab. Plain or not,
                    // every neighbour counts.
                    edge = edge || Dist2(lab[i], lab[n]) > EdgeContrast * EdgeContrast;
                    if (!plain[n]) continue;
                    // Candidates are only plain neighbours. Each is scored by how close its
                    // quantised entry is to this pixel's own colour.
                    const double d = Dist2(lab[i], lab_[out.Pixels[n]]);
                    if (best < 0 || d < bestD) {
                        best = out.Pixels[n];
                        bestD = d;
                    }
                }
            // Plain pixels are skipped and never changed, so every candidate read from `out` is
            // already final. The result does not depend on scan order.
            if (edge && best >= 0) out.Pixels[i] = static_cast<std::uint8_t>(best);
        }
    return out;
}

}  // namespace artgen
