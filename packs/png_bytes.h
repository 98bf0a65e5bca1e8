#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tokivu {

// What every PNG begins with.
inline constexpr std::string_view PngSignature{"\x89PNG\r\n\x1a\n", 8};

// A PNG's numbers are big-endian; at + 4 must lie within b.
inline uint32_t BigEndian32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

}  // namespace tokivu
