#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "media/pcm_format.h"

namespace tokivu {

// Why a file is not a sound we play.
enum class WaveError : uint8_t {
    NotAFile,  // missing, a directory, a device...
    Unreadable,
    TooLarge,   // over MaxWaveFileBytes
    Truncated,  // shorter than a RIFF header
    NotRiffWave,
    ChunkPastEnd,  // a chunk before the samples claims more bytes than there are
    NoFormat,      // no "fmt " chunk, or one too short
    NotPcm,
    BadChannels,
    BadBits,
    BadRate,
    BadBlockAlign,
    NoData,       // no "data" chunk
    DataPastEnd,  // the data chunk claims more bytes than there are
    NoSamples,    // not even one whole frame
};

const char* Describe(WaveError error);

// A decoded sound: whole frames only, at least one.
struct WaveFile {
    PcmFormat Format;
    std::vector<uint8_t> Samples;
};

using WaveResult = std::variant<WaveFile, WaveError>;

// The alarm file is outside input; nothing larger is read.
inline constexpr uint64_t MaxWaveFileBytes = 64ull << 20;

// Reads a RIFF WAVE image: PCM (plain or WAVE_FORMAT_EXTENSIBLE), 8-bit
// unsigned or 16-bit signed, mono or stereo, 8000-48000 Hz. Every length is
// checked against the image, so any input gives a result.
WaveResult ParseWave(std::span<const uint8_t> image);

// Reads a regular file of at most MaxWaveFileBytes and parses it.
WaveResult ReadWaveFile(const std::string& path);

}  // namespace tokivu
