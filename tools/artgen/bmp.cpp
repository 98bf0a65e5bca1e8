/*
 * Writes an IndexImage as a 4-bit BMP: the BM file header, a 40-byte info header, and sixteen
 * palette entries stored as blue, green, red, zero. After these come the rows from the bottom up,
 * each BmpRowSize bytes with two pixels per byte.
 */
#include "bmp.h"

#include "le_bytes.h"

namespace artgen {

std::vector<std::uint8_t> EncodeBmp4(const IndexImage& img, const std::array<Rgb, 16>& colours) {
    const std::uint32_t rowSize = BmpRowSize(img.Width);
    const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(img.Height);
    std::vector<std::uint8_t> out;
    out.reserve(BmpPixelOffset + imageSize);

    out.push_back('B');
    out.push_back('M');
    Put32(out, BmpPixelOffset + imageSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, BmpPixelOffset);

    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(img.Width));
    Put32(out, static_cast<std::uint32_t>(img.Height));
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, BmpResolution);
    Put32(out, BmpResolution);
    Put32(out, 16);
    Put32(out, 0);

    for (const Rgb& c : colours) {
        out.push_back(c.B);
        out.push_back(c.G);
        out.push_back(c.R);
        out.push_back(0);
    }

    for (int y = img.Height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowSize, 0);
        for (int x = 0; x < img.Width; ++x) {
            const std::uint8_t v = img.At(x, y) & 0x0f;
            // The even pixel takes the high nibble, so values 3 and 5 at x 0 and 1 make the byte
            // 0x35. Values above 15 are cut to their low four bits.
            row[static_cast<std::size_t>(x / 2)] |= (x % 2 == 0) ? static_cast<std::uint8_t>(v << 4) : v;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace artgen
