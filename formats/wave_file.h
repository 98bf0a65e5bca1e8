#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "formats/pcm_format.h"
#include "formats/pcm_samples.h"
#include "formats/regular_file.h"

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
    NoChannels,
    TooManyChannels,  // over MaxWaveChannels
    BadBits,
    BadRate,
    BadBlockAlign,
    NoData,       // no "data" chunk
    DataPastEnd,  // the data chunk claims more bytes than there are
    NoSamples,    // not even one whole frame
};

// Why, in words a notification can show ("it is not PCM").
const char* Describe(WaveError error);

// What the sound server is given: 1 to 8 channels, 8000 to 192000 Hz.
inline constexpr uint16_t MaxWaveChannels = 8;
inline constexpr uint32_t MinWaveRate = 8000;
inline constexpr uint32_t MaxWaveRate = 192000;

// Where a WAVE image keeps its samples: whole frames only, at least one.
struct WaveLayout {
    PcmFormat Format;
    uint64_t DataOffset = 0;
    uint64_t DataBytes = 0;
};

// Reads size bytes at offset into out; false if they cannot be had.
using WaveReader = std::function<bool(uint64_t offset, size_t size, uint8_t* out)>;

// Finds the format and the samples of a RIFF WAVE image of `size` bytes, read
// through `read`: PCM of 8 (unsigned), 16, 24 or 32 bits or 32-bit float,
// plain or WAVE_FORMAT_EXTENSIBLE. Every length is checked against the image,
// so any input gives a result; only the headers are read, a block at a time,
// so that a file of countless tiny chunks costs few reads.
std::variant<WaveLayout, WaveError> LocateWave(uint64_t size, const WaveReader& read);
// Reads of an open file at any offset (pread, whole or failed), for LocateWave.
WaveReader FileWaveReader(int fd);

// A decoded sound from memory.
struct WaveFile {
    PcmFormat Format;
    std::vector<uint8_t> Samples;
};

using WaveResult = std::variant<WaveFile, WaveError>;

WaveResult ParseWave(std::span<const uint8_t> image);

// The alarm file is outside input; nothing larger is read.
inline constexpr uint64_t MaxWaveFileBytes = 64ull << 20;
// Samples up to this size are read into memory at once; larger ones are read
// from the open file as they play.
inline constexpr uint64_t StreamedAboveBytes = 4ull << 20;

// A sound from a file, ready to play.
struct WaveSound {
    PcmFormat Format;
    std::shared_ptr<const PcmSamples> Samples;
};

// Opens a regular file of at most MaxWaveFileBytes, reads its headers, and
// holds its samples (in memory, or the open file above StreamedAboveBytes).
std::variant<WaveSound, WaveError> ReadWaveFile(const std::string& path);
// The same for a file already open (by openat through a pack's folder, say);
// an invalid descriptor is no file.
std::variant<WaveSound, WaveError> ReadWaveFile(UniqueFd fd);

}  // namespace tokivu
