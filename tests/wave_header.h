#pragma once
#include <cstdint>
#include <string>

namespace tokivu::test {

// The 44 bytes before `dataBytes` of PCM samples in a plain WAVE file.
inline std::string WaveHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes) {
    std::string w;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) w += static_cast<char>(v >> (8 * i));
    };
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    w += "RIFF";
    put(36 + dataBytes, 4);
    w += "WAVEfmt ";
    put(16, 4), put(1, 2), put(channels, 2), put(rate, 4), put(rate * align, 4), put(align, 2), put(bits, 2);
    w += "data";
    put(dataBytes, 4);
    return w;
}

}  // namespace tokivu::test
