#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tokivu {

// How many bytes a PNG's pixel data must unpack to, by its header: every
// row, of each of the seven passes when interlaced, is one filter byte and
// the row's pixels. Nothing when the bytes do not start with a PNG header.
std::optional<uint64_t> PngUnpackedBytes(std::string_view png);

// What unpacking a PNG's image data found. Never more than one byte past
// Expected is unpacked, whatever the data claims: a picture of the right
// size whose data unpacks to gigabytes costs no more than a real one.
struct PngPixelDataCheck {
    uint64_t Expected = 0;
    uint64_t Unpacked = 0;
    std::string Problem;  // empty when the data unpacks to exactly Expected bytes
};

// Unpacks the image data of a PNG reduced to the chunks of its pixels (see
// PngPixelChunks) into a small buffer, up to the size its header implies.
PngPixelDataCheck CheckPngPixelData(std::string_view pixelChunks);

}  // namespace tokivu
