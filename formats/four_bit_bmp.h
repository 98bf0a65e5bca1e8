#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace tokivu {

// Why an image is not a picture of the built-in pictures' format.
enum class FourBitBmpError : uint8_t {
    Truncated,         // shorter than the headers and colour table
    NotBmp,            // no "BM"
    UnexpectedHeader,  // a field other than the format's fixed values
    BadDimensions,     // not 1 to 640 wide and 1 to 480 high, bottom row first
    SizeMismatch,      // the stated sizes and the image's length disagree
    BadColorTable,     // an entry's fourth byte is not 0
};

const char* Describe(FourBitBmpError error);

// The largest picture of that format the clock has: a scene.
inline constexpr int32_t MaxFourBitBmpWidth = 640;
inline constexpr int32_t MaxFourBitBmpHeight = 480;
// Headers and colour table; the pixels follow at once.
inline constexpr size_t FourBitBmpPixelOffset = 118;

// One of the clock's built-in pictures: a Windows BMP file image with the
// 40-byte header, 4 bits a pixel, uncompressed, stored bottom row first,
// with 16 colours of its own.
struct FourBitBmp {
    int32_t Width = 0;
    int32_t Height = 0;
    std::array<uint32_t, 16> Colors{};  // 0xRRGGBB
    std::span<const uint8_t> Pixels;    // the rows as stored, RowBytes each
    size_t RowBytes = 0;

    // The colour indexes of row `y` (0 at the top), one byte a pixel: Width bytes into out.
    void UnpackRow(int32_t y, uint8_t* out) const;
};

// Reads the image in place (the result refers to it) and checks every
// header field against the fixed values of the format, so any input gives a
// result: the optional fields may be 0 or their one true value (image size,
// 3000 pixels per metre, 16 colours used), the stated file size and image
// size must be the image's, and nothing may follow the last row.
std::variant<FourBitBmp, FourBitBmpError> ReadFourBitBmp(std::span<const uint8_t> image);

}  // namespace tokivu
