#pragma once
#include <cstddef>
#include <cstdint>

namespace tokivu {

// The sample encodings the WAVE reader gives; the sound server takes them as
// they are.
enum class SampleType : uint8_t { UInt8, Int16 };

constexpr size_t BytesPerSample(SampleType type) {
    switch (type) {
    case SampleType::UInt8: return 1;
    case SampleType::Int16: return 2;
    }
    return 0;
}

// Interleaved linear PCM, little-endian.
struct PcmFormat {
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    SampleType Type = SampleType::UInt8;

    size_t BytesPerFrame() const { return Channels * BytesPerSample(Type); }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

}  // namespace tokivu
