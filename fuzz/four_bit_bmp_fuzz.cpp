// libFuzzer target for the reader of the built-in pictures' BMP format: it
// must refuse anything else cleanly, and what it accepts must unpack within
// the image.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/four_bit_bmp.h"

using namespace tokivu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = ReadFourBitBmp(std::span<const uint8_t>(data, size));
    const FourBitBmp* bmp = std::get_if<FourBitBmp>(&read);
    if (!bmp) return 0;
    if (bmp->Width < 1 || bmp->Width > MaxFourBitBmpWidth || bmp->Height < 1 ||
        bmp->Height > MaxFourBitBmpHeight || bmp->RowBytes * 2 < static_cast<size_t>(bmp->Width) ||
        bmp->RowBytes % 4 != 0 || bmp->Pixels.size() != bmp->RowBytes * static_cast<size_t>(bmp->Height) ||
        bmp->Pixels.data() + bmp->Pixels.size() > data + size)
        __builtin_trap();
    // Every row, into a buffer exactly one row long: AddressSanitizer sees any overrun.
    std::vector<uint8_t> row(static_cast<size_t>(bmp->Width));
    for (int32_t y = 0; y < bmp->Height; ++y) {
        bmp->UnpackRow(y, row.data());
        for (uint8_t index : row)
            if (index > 15) __builtin_trap();
    }
    return 0;
}
