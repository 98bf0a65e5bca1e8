/*
 * Checks a byte image against the one fixed layout of a 4-bit BMP and, if it fits, describes it in
 * place. ReadFourBitBmp checks the headers, then the dimensions, then the sizes, then the colour
 * table, and returns the first failure as an error. Otherwise it returns a FourBitBmp whose Pixels
 * span points into the caller's image, which must outlive it. UnpackRow turns one stored row,
 * counted from the top, into one colour index a byte.
 */
#include "formats/four_bit_bmp.h"

namespace tokivu {
namespace {

constexpr size_t InfoHeaderBytes = 40;
constexpr size_t ColorTableOffset = 54;
constexpr uint32_t ResolutionPixelsPerMetre = 3000;
constexpr uint32_t ColorCount = 16;

// Little-endian fields; every offset read lies below FourBitBmpPixelOffset, which the length check
// at the start guarantees.
uint16_t Le16(std::span<const uint8_t> image, size_t at) {
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}
uint32_t Le32(std::span<const uint8_t> image, size_t at) {
    return static_cast<uint32_t>(image[at]) | static_cast<uint32_t>(image[at + 1]) << 8 |
           static_cast<uint32_t>(image[at + 2]) << 16 | static_cast<uint32_t>(image[at + 3]) << 24;
}
bool ZeroOr(uint32_t value, uint32_t only) { return value == 0 || value == only; }

}  // namespace

const char* Describe(FourBitBmpError error) {
    switch (error) {
    case FourBitBmpError::Truncated: return "it is shorter than a BMP header";
    case FourBitBmpError::NotBmp: return "it is not a BMP image";
    case FourBitBmpError::UnexpectedHeader:
        return "it is not an uncompressed 4-bit BMP with a 40-byte header";
    case FourBitBmpError::BadDimensions: return "its width or height is out of range";
    case FourBitBmpError::SizeMismatch: return "its stated size is not its length";
    case FourBitBmpError::BadColorTable: return "its colour table is malformed";
    }
    return "it cannot be read";
}

std::variant<FourBitBmp, FourBitBmpError> ReadFourBitBmp(std::span<const uint8_t> image) {
    if (image.size() < FourBitBmpPixelOffset) return FourBitBmpError::Truncated;
    if (image[0] != 'B' || image[1] != 'M') return FourBitBmpError::NotBmp;
    // Fields of the 14-byte file header and 40-byte info header: reserved, pixel offset, header
    // size, planes, bits a pixel, compression, then resolutions and colour counts. The 16
    // four-byte colours from offset 54 end at 118.
    if (Le32(image, 6) != 0 || Le32(image, 10) != FourBitBmpPixelOffset ||
        Le32(image, 14) != InfoHeaderBytes || Le16(image, 26) != 1 || Le16(image, 28) != 4 ||
        Le32(image, 30) != 0 || !ZeroOr(Le32(image, 38), ResolutionPixelsPerMetre) ||
        !ZeroOr(Le32(image, 42), ResolutionPixelsPerMetre) || !ZeroOr(Le32(image, 46), ColorCount) ||
        Le32(image, 50) != 0)
        return FourBitBmpError::UnexpectedHeader;

    // Signed: a negative height would be rows stored top first, which these pictures never are.
    const auto width = static_cast<int32_t>(Le32(image, 18));
    const auto height = static_cast<int32_t>(Le32(image, 22));
    if (width < 1 || width > MaxFourBitBmpWidth || height < 1 || height > MaxFourBitBmpHeight)
        return FourBitBmpError::BadDimensions;
    // Two pixels a byte, each row a whole number of 32-bit words.
    const size_t rowBytes = (static_cast<size_t>(width) * 4 + 31) / 32 * 4;
    // At most 320 * 480 = 153600 bytes, so the 32-bit comparisons below cannot wrap.
    const size_t pixelBytes = rowBytes * static_cast<size_t>(height);
    if (Le32(image, 2) != FourBitBmpPixelOffset + pixelBytes ||
        image.size() != FourBitBmpPixelOffset + pixelBytes ||
        !ZeroOr(Le32(image, 34), static_cast<uint32_t>(pixelBytes)))
        return FourBitBmpError::SizeMismatch;

    FourBitBmp picture;
    picture.Width = width;
    picture.Height = height;
    for (size_t i = 0; i < ColorCount; ++i) {
        const size_t at = ColorTableOffset + i * 4;  // blue, green, red, 0
        if (image[at + 3] != 0) return FourBitBmpError::BadColorTable;
        // Stored blue, green, red: bytes 10 20 30 0 give 0x302010.
        picture.Colors[i] = static_cast<uint32_t>(image[at + 2]) << 16 |
                            static_cast<uint32_t>(image[at + 1]) << 8 | image[at];
    }
    picture.Pixels = image.subspan(FourBitBmpPixelOffset, pixelBytes);
    picture.RowBytes = rowBytes;
    return picture;
}

// Needs y from 0 to Height - 1 and room for Width bytes at out; neither is checked.
void FourBitBmp::UnpackRow(int32_t y, uint8_t* out) const {
    // Rows are stored bottom first, so top-based row y is stored row Height - 1 - y.
    const uint8_t* in = Pixels.data() + static_cast<size_t>(Height - 1 - y) * RowBytes;
    // The left pixel of each pair in the high four bits.
    for (int32_t x = 0; x + 1 < Width; x += 2, ++in) {
        out[x] = static_cast<uint8_t>(*in >> 4);
        out[x + 1] = static_cast<uint8_t>(*in & 0x0F);
    }
    // With an odd width the last pixel is alone in the high four bits of one more byte, the low
    // four bits being padding. Example: width 5 fills 0 to 3 in the loop, then pixel 4 from the
    // third byte.
    if (Width % 2) out[Width - 1] = static_cast<uint8_t>(*in >> 4);
}

}  // namespace tokivu
