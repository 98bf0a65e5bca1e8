#pragma once
#include <cstddef>
#include <cstdint>

namespace tokivu {

// The sample encodings the WAVE reader gives; the sound server takes them as
// they are.
enum class SampleType : uint8_t { UInt8, Int16, Int24, Int32, Float32 };

constexpr size_t BytesPerSample(SampleType type) {
    switch (type) {
    case SampleType::UInt8: return 1;
    case SampleType::Int16: return 2;
    case SampleType::Int24: return 3;
    case SampleType::Int32: return 4;
    case SampleType::Float32: return 4;
    }
    return 0;
}

// Interleaved linear PCM, little-endian.
struct PcmFormat {
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    SampleType Type = SampleType::UInt8;
    // The speakers of the channels in order, as WAVE_FORMAT_EXTENSIBLE gives
    // them (bit 0 front left, 1 front right, 2 front centre...); 0: the usual
    // order for that many channels.
    uint32_t ChannelMask = 0;

    size_t BytesPerFrame() const { return Channels * BytesPerSample(Type); }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

}  // namespace tokivu
