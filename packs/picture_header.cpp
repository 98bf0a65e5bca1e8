/*
 * Reads a picture's width and height from the first bytes of a PNG or BMP file to compare them
 * with the required size, and strips a whole PNG to the chunks that carry pixels.
 * CheckPictureHeader picks the format by signature and hands the bytes to PngDimensions or
 * BmpDimensions, which set a reason when they refuse.
 */
#include "packs/picture_header.h"

#include <cstdint>
#include <optional>

#include "packs/png_bytes.h"

namespace tokivu {

namespace {
uint32_t LittleEndian(std::string_view b, size_t at, size_t bytes) {
    uint32_t value = 0;
    // Least significant byte first: the loop starts at the last byte, so the bytes 28 00 00 00
    // yield 0x28, that is 40.
    for (size_t i = bytes; i-- > 0;) value = value << 8 | static_cast<uint8_t>(b[at + i]);
    return value;
}

struct Dimensions {
    int64_t Width;
    int64_t Height;
};

// The signature, then the IHDR chunk, always first: 13 bytes of width,
// height, bit depth, colour type and three methods.
std::optional<Dimensions> PngDimensions(std::string_view b, std::string& why) {
    // Signature (8 bytes), IHDR's length and type (8) and its 13 data bytes: the length at offset
    // 8 must be 13 and the type at 12 must be IHDR.
    if (b.size() < 8 + 8 + 13 || b.substr(12, 4) != "IHDR" || BigEndian32(b, 8) != 13) {
        why = "a PNG picture without its header";
        return std::nullopt;
    }
    const uint8_t depth = static_cast<uint8_t>(b[24]);
    const uint8_t colourType = static_cast<uint8_t>(b[25]);
    // The combinations the PNG standard allows: greyscale at any depth up to 16, palette up to 8,
    // and colour, grey with alpha or colour with alpha only at 8 or 16.
    const bool known =
        (colourType == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
        (colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
        ((colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16));
    if (!known) {
        why = "a PNG picture of an unknown colour type or depth";
        return std::nullopt;
    }
    return Dimensions{BigEndian32(b, 16), BigEndian32(b, 20)};
}

// The file header, then an information header whose size names its kind:
// 12 bytes with 16-bit sizes (OS/2), otherwise 32-bit signed ones, a negative
// height meaning rows from the top.
std::optional<Dimensions> BmpDimensions(std::string_view b, std::string& why) {
    if (b.size() < 14 + 12) {
        why = "a BMP picture without its header";
        return std::nullopt;
    }
    const uint32_t infoSize = LittleEndian(b, 14, 4);
    if (infoSize == 12) {
        const uint32_t bits = LittleEndian(b, 24, 2);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
            why = "a BMP picture of " + std::to_string(bits) + " bits a pixel";
            return std::nullopt;
        }
        // OS/2 sizes are 16 bits at offsets 18 and 20, with the bit count at 24, all within the 26
        // bytes checked above.
        return Dimensions{LittleEndian(b, 18, 2), LittleEndian(b, 20, 2)};
    }
    // Any other size from 40 to 124 takes the 32-bit layout, which needs bytes up to offset 29.
    if (infoSize < 40 || infoSize > 124 || b.size() < 14 + 16) {
        why = "a BMP picture without its header";
        return std::nullopt;
    }
    const uint32_t bits = LittleEndian(b, 28, 2);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        why = "a BMP picture of " + std::to_string(bits) + " bits a pixel";
        return std::nullopt;
    }
    const auto width = static_cast<int32_t>(LittleEndian(b, 18, 4));
    const auto height = static_cast<int32_t>(LittleEndian(b, 22, 4));
    // Widening to 64 bits before negating keeps the most negative height from overflowing.
    return Dimensions{width, height < 0 ? -static_cast<int64_t>(height) : height};
}
}  // namespace

std::string CheckPictureHeader(std::string_view bytes, PictureSize expected) {
    std::string why;
    std::optional<Dimensions> size;
    // substr on too short a text gives a shorter view, which cannot equal the signature, so short
    // input falls through to the refusal.
    if (bytes.substr(0, PngSignature.size()) == PngSignature)
        size = PngDimensions(bytes, why);
    else if (bytes.substr(0, 2) == "BM")
        size = BmpDimensions(bytes, why);
    else
        return "not a PNG or BMP picture";
    if (!size) return why;
    if (size->Width == expected.Width && size->Height == expected.Height) return {};
    return std::to_string(size->Width) + " × " + std::to_string(size->Height) + ", must be " +
           std::to_string(expected.Width) + " × " + std::to_string(expected.Height);
}

std::string PngPixelChunks(std::string_view file) {
    // Each chunk: its data's length, its type, the data and a checksum.
    constexpr size_t lengthAndType = 8, checksum = 4;
    constexpr std::string_view pixelChunks[] = {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"};
    if (file.substr(0, PngSignature.size()) != PngSignature) return {};
    std::string kept(PngSignature);
    size_t at = PngSignature.size();
    while (file.size() - at >= lengthAndType) {
        // Computed in 64 bits so a length near 2^32 cannot wrap a 32-bit size_t; an IDAT of length
        // 100 at offset 33 ends at 33 + 8 + 100 + 4 = 145.
        const uint64_t end = uint64_t{at} + lengthAndType + BigEndian32(file, at) + checksum;
        if (end > file.size()) break;
        const std::string_view type = file.substr(at + 4, 4);
        const std::string_view chunk = file.substr(at, static_cast<size_t>(end) - at);
        for (std::string_view pixels : pixelChunks)
            if (type == pixels) kept += chunk;
        if (type == "IEND") return kept;
        at = static_cast<size_t>(end);
    }
    // The chunks ran out, or one lay past the end, before any IEND.
    return {};
}

}  // namespace tokivu
