#include "bmp.h"

#include "le_bytes.h"

namespace artgen {

std::vector<std::uint8_t> encodeBmp4(const IndexImage& img, const std::array<Rgb, 16>& colours) {
    const std::uint32_t rowSize = bmpRowSize(img.width);
    const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(img.height);
    std::vector<std::uint8_t> out;
    out.reserve(kBmpPixelOffset + imageSize);

    out.push_back('B');
    out.push_back('M');
    put32(out, kBmpPixelOffset + imageSize);
    put16(out, 0);
    put16(out, 0);
    put32(out, kBmpPixelOffset);

    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(img.width));
    put32(out, static_cast<std::uint32_t>(img.height));
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    put32(out, imageSize);
    put32(out, kBmpResolution);
    put32(out, kBmpResolution);
    put32(out, 16);
    put32(out, 0);

    for (const Rgb& c : colours) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }

    for (int y = img.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowSize, 0);
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t v = img.at(x, y) & 0x0f;
            row[static_cast<std::size_t>(x / 2)] |= (x % 2 == 0) ? static_cast<std::uint8_t>(v << 4) : v;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace artgen
