#include "packs/png_pixel_data.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "packs/png_bytes.h"

namespace tokivu {

namespace {
// After the signature: the header chunk's length and type, then its data.
constexpr size_t WidthAt = 16, HeightAt = 20, DepthAt = 24, ColourTypeAt = 25, InterlaceAt = 28;
constexpr size_t ChunkHeadBytes = 8, ChunkChecksumBytes = 4;

int Channels(uint8_t colourType) {
    switch (colourType) {
    case 2: return 3;   // RGB
    case 4: return 2;   // grey and alpha
    case 6: return 4;   // RGB and alpha
    default: return 1;  // grey, palette
    }
}

// The filter byte and the pixels of each row of a width × height image.
uint64_t RowBytes(uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
    if (width == 0 || height == 0) return 0;
    return height * (1 + (width * bitsPerPixel + 7) / 8);
}

struct Pass {
    uint32_t X, Y, StepX, StepY;
};
constexpr std::array<Pass, 7> Adam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// The pixels of a pass start at (X, Y) and take every StepX-th column and StepY-th row.
uint64_t PassLength(uint64_t size, uint32_t start, uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}
}  // namespace

std::optional<uint64_t> PngUnpackedBytes(std::string_view png) {
    if (png.size() < InterlaceAt + 1 || !png.starts_with(PngSignature) || png.substr(12, 4) != "IHDR")
        return std::nullopt;
    const uint64_t width = BigEndian32(png, WidthAt), height = BigEndian32(png, HeightAt);
    const uint64_t bitsPerPixel =
        uint64_t{static_cast<uint8_t>(png[DepthAt])} * Channels(static_cast<uint8_t>(png[ColourTypeAt]));
    if (png[InterlaceAt] == 0) return RowBytes(width, height, bitsPerPixel);
    uint64_t bytes = 0;
    for (const Pass& pass : Adam7)
        bytes += RowBytes(PassLength(width, pass.X, pass.StepX), PassLength(height, pass.Y, pass.StepY),
                          bitsPerPixel);
    return bytes;
}

PngPixelDataCheck CheckPngPixelData(std::string_view pixelChunks) {
    PngPixelDataCheck check;
    const std::optional<uint64_t> expected = PngUnpackedBytes(pixelChunks);
    if (!expected) {
        check.Problem = "not a PNG picture";
        return check;
    }
    check.Expected = *expected;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        check.Problem = "cannot be unpacked (out of memory)";
        return check;
    }
    std::array<Bytef, 64 * 1024> scratch;
    int status = Z_OK;
    size_t at = PngSignature.size();
    // The image data chunks in order, as one stream; the first byte past the
    // expected size is enough to tell, and nothing after it is unpacked.
    while (status == Z_OK && check.Unpacked <= check.Expected && at <= pixelChunks.size() &&
           pixelChunks.size() - at >= ChunkHeadBytes + ChunkChecksumBytes) {
        const uint32_t length = BigEndian32(pixelChunks, at);
        const std::string_view type = pixelChunks.substr(at + 4, 4);
        const std::string_view data = pixelChunks.substr(at + ChunkHeadBytes, length);
        at += ChunkHeadBytes + size_t{length} + ChunkChecksumBytes;
        if (type != "IDAT") continue;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        // Output held back inside the unpacker counts too: unpacked until
        // it asks for more input (or has filled the room there is).
        while (status == Z_OK && check.Unpacked <= check.Expected) {
            const auto room =
                static_cast<uInt>(std::min<uint64_t>(scratch.size(), check.Expected + 1 - check.Unpacked));
            stream.next_out = scratch.data();
            stream.avail_out = room;
            status = inflate(&stream, Z_NO_FLUSH);
            check.Unpacked += room - stream.avail_out;
            if (status == Z_BUF_ERROR) {
                // No progress: fine once the chunk is used up, broken otherwise.
                status = stream.avail_in == 0 ? Z_OK : Z_DATA_ERROR;
                break;
            }
            if (stream.avail_in == 0 && stream.avail_out != 0) break;
        }
    }
    const bool ended = status == Z_STREAM_END;
    const std::string zlibMessage = stream.msg ? stream.msg : "";
    inflateEnd(&stream);

    const std::string expectedBytes = std::to_string(check.Expected);
    if (check.Unpacked > check.Expected)
        check.Problem = "its pixel data unpacks to more than the " + expectedBytes +
                        " bytes its header implies; not unpacked further";
    else if (status != Z_OK && !ended)
        check.Problem =
            "its pixel data cannot be unpacked (" + (zlibMessage.empty() ? "broken" : zlibMessage) + ")";
    else if (check.Unpacked < check.Expected)
        check.Problem = "its pixel data unpacks to " + std::to_string(check.Unpacked) +
                        " bytes, fewer than the " + expectedBytes + " its header implies";
    return check;
}

}  // namespace tokivu
