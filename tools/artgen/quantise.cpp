#include "quantise.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace artgen {
namespace {

constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Colours this close to an entry are that entry, never a dither.
constexpr double kSnapDistance = 0.02;

double linear(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double dist2(const Lab& p, const Lab& q) {
    const double dl = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

}  // namespace

Lab toOklab(Rgb c) {
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

std::array<DitherPairs, kTableCount> parseDitherPairs(std::string_view text) {
    std::array<DitherPairs, kTableCount> out;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string table;
        if (!(fields >> table)) continue;
        int a = -1, b = -1;
        std::string extra;
        if (!(fields >> a >> b) || (fields >> extra))
            throw DitherError("dither.txt line " + std::to_string(lineNo) + ": expected \"table a b\"");
        if (a < 0 || a > 15 || b < 0 || b > 15 || a == b)
            throw DitherError("dither.txt line " + std::to_string(lineNo) +
                              ": entries must be two different 0..15");
        bool known = false;
        for (const auto& t : kTables)
            if (t.name == table) {
                out[static_cast<std::size_t>(t.id)].emplace_back(a, b);
                known = true;
            }
        if (!known)
            throw DitherError("dither.txt line " + std::to_string(lineNo) + ": unknown table \"" + table +
                              "\"");
    }
    return out;
}

Quantiser::Quantiser(const std::array<Rgb, 16>& colours, DitherPairs pairs) : pairs_(std::move(pairs)) {
    for (std::size_t i = 0; i < 16; ++i) lab_[i] = toOklab(colours[i]);
}

Quantiser::Choice Quantiser::choose(Rgb c) const {
    const Lab p = toOklab(c);
    int best = 0;
    double bestD = dist2(p, lab_[0]);
    for (int i = 1; i < 16; ++i) {
        const double d = dist2(p, lab_[static_cast<std::size_t>(i)]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    Choice choice{static_cast<std::uint8_t>(best), static_cast<std::uint8_t>(best), 0};
    if (bestD < kSnapDistance * kSnapDistance) return choice;

    for (const auto& [a, b] : pairs_) {
        const Lab& pa = lab_[static_cast<std::size_t>(a)];
        const Lab& pb = lab_[static_cast<std::size_t>(b)];
        const Lab ab{pb.L - pa.L, pb.a - pa.a, pb.b - pa.b};
        const double len2 = ab.L * ab.L + ab.a * ab.a + ab.b * ab.b;
        double t = ((p.L - pa.L) * ab.L + (p.a - pa.a) * ab.a + (p.b - pa.b) * ab.b) / len2;
        t = std::clamp(t, 0.0, 1.0);
        const Lab on{pa.L + t * ab.L, pa.a + t * ab.a, pa.b + t * ab.b};
        const double d = dist2(p, on);
        if (d < bestD) {
            bestD = d;
            const int level = static_cast<int>(std::lround(t * 16));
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

std::uint8_t Quantiser::pixel(Rgb c, int x, int y) {
    const std::uint32_t key = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, choose(c)).first;
    const Choice& ch = it->second;
    if (ch.a == ch.b) return ch.a;
    return ch.level > kBayer4[y & 3][x & 3] ? ch.b : ch.a;
}

IndexImage Quantiser::quantise(const RgbImage& img, int x0, int y0) {
    IndexImage out(img.width, img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) out.at(x, y) = pixel(img.at(x, y), x0 + x, y0 + y);
    return out;
}

}  // namespace artgen
