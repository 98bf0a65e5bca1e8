/*
 * Decodes a RIFF WAVE image into whole frames of 8- or 16-bit PCM, or names in a WaveError why it
 * cannot be decoded. ParseWave walks the chunks from offset 12. It hands the first "fmt " body to
 * ReadFormat and copies the whole frames of the first data chunk that follows it. ReadWaveFile
 * reads a size-capped regular file, maps read failures onto the same errors and then parses.
 * Describe turns each error into text for the user.
 */
#include "media/wave_file.h"

#include <cerrno>
#include <cstring>

#include "media/regular_file.h"

namespace tokivu {
namespace {

// Little-endian readers: the byte at the lower address is the low one, whatever the host's byte
// order.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool IsId(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM after its first two bytes (the format tag).
constexpr uint8_t PcmSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Checks a format chunk body of `size` bytes. For the extensible form the tag is replaced by the
// sub-format's first two bytes at offset 24, and only that replaced tag must equal FormatPcm.
std::variant<PcmFormat, WaveError> ReadFormat(const uint8_t* p, uint32_t size) {
    // The reads below reach offset 15, so all 16 bytes must lie inside the chunk.
    if (size < 16) return WaveError::NoFormat;
    uint16_t tag = Le16(p);
    const uint16_t channels = Le16(p + 2);
    const uint32_t rate = Le32(p + 4);
    const uint16_t blockAlign = Le16(p + 12);
    const uint16_t bits = Le16(p + 14);
    if (tag == FormatExtensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID.
        if (size < 40 || Le16(p + 16) < 22) return WaveError::NotPcm;
        if (std::memcmp(p + 26, PcmSubformatTail, sizeof PcmSubformatTail) != 0) return WaveError::NotPcm;
        tag = Le16(p + 24);
        if (Le16(p + 18) > bits) return WaveError::BadBits;
    }
    if (tag != FormatPcm) return WaveError::NotPcm;
    if (channels != 1 && channels != 2) return WaveError::BadChannels;
    if (bits != 8 && bits != 16) return WaveError::BadBits;
    if (rate < 8000 || rate > 48000) return WaveError::BadRate;
    PcmFormat format{channels, rate, bits == 8 ? SampleType::UInt8 : SampleType::Int16};
    // Frames are cut from the data chunk by the size the format gives, so a header whose block
    // align says otherwise is refused.
    if (blockAlign != format.BytesPerFrame()) return WaveError::BadBlockAlign;
    return format;
}

}  // namespace

// The switch covers every enumerator; the final return is for a value cast from outside them.
const char* Describe(WaveError error) {
    switch (error) {
    case WaveError::NotAFile: return "not a regular file";
    case WaveError::Unreadable: return "cannot be read";
    case WaveError::TooLarge: return "too large";
    case WaveError::Truncated: return "truncated header";
    case WaveError::NotRiffWave: return "not a RIFF WAVE file";
    case WaveError::ChunkPastEnd: return "a chunk runs past the end";
    case WaveError::NoFormat: return "no format chunk";
    case WaveError::NotPcm: return "not PCM";
    case WaveError::BadChannels: return "unsupported channel count";
    case WaveError::BadBits: return "unsupported sample size";
    case WaveError::BadRate: return "unsupported sample rate";
    case WaveError::BadBlockAlign: return "block align does not match the format";
    case WaveError::NoData: return "no data chunk";
    case WaveError::DataPastEnd: return "the data chunk runs past the end";
    case WaveError::NoSamples: return "no samples";
    }
    return "unknown error";
}

WaveResult ParseWave(std::span<const uint8_t> image) {
    if (image.size() < 12) return WaveError::Truncated;
    const uint8_t* const base = image.data();
    if (!IsId(base, "RIFF") || !IsId(base + 8, "WAVE")) return WaveError::NotRiffWave;

    // Writers often get the RIFF size wrong; the chunks themselves are checked
    // against the real end instead.
    const uint64_t end = image.size();
    // pos always points at a chunk header, and the loop stops when fewer than 8 bytes remain for
    // one.
    uint64_t pos = 12;
    bool haveFormat = false;
    PcmFormat format;
    while (pos + 8 <= end) {
        const uint8_t* header = base + pos;
        const uint64_t size = Le32(header + 4);
        const uint64_t body = pos + 8;
        const bool isData = IsId(header, "data");
        // body never exceeds end here, so end - body cannot wrap. The size is a 32-bit field held
        // in 64 bits, so body + size cannot overflow either.
        if (size > end - body) return isData ? WaveError::DataPastEnd : WaveError::ChunkPastEnd;

        // Only the first format chunk counts; a later one is stepped over like any unknown chunk.
        if (IsId(header, "fmt ") && !haveFormat) {
            auto read = ReadFormat(base + body, static_cast<uint32_t>(size));
            if (auto* error = std::get_if<WaveError>(&read)) return *error;
            format = std::get<PcmFormat>(read);
            haveFormat = true;
        } else if (isData) {
            // A data chunk met before any format chunk cannot be cut into frames.
            if (!haveFormat) return WaveError::NoFormat;
            // A trailing partial frame is dropped: with 4-byte frames, a 10-byte data chunk keeps
            // 2 frames, which is 8 bytes.
            const uint64_t frames = size / format.BytesPerFrame();
            if (frames == 0) return WaveError::NoSamples;
            WaveFile wave{format, {}};
            wave.Samples.assign(base + body, base + body + frames * format.BytesPerFrame());
            return wave;
        }
        // Odd-sized chunks are followed by a fill byte.
        pos = body + size + (size & 1);
    }
    return haveFormat ? WaveError::NoData : WaveError::NoFormat;
}

WaveResult ReadWaveFile(const std::string& path) {
    const RegularFile file = ReadRegularFile(path, MaxWaveFileBytes);
    switch (file.status) {
    case RegularFile::Status::Read: break;
    case RegularFile::Status::OpenFailed:
        // A missing path, or a path running through a non-folder, counts as no file; any other
        // open failure counts as unreadable.
        return file.error == ENOENT || file.error == ENOTDIR ? WaveError::NotAFile : WaveError::Unreadable;
    case RegularFile::Status::NotRegular: return WaveError::NotAFile;
    case RegularFile::Status::TooLarge: return WaveError::TooLarge;
    case RegularFile::Status::ReadFailed: return WaveError::Unreadable;
    }
    return ParseWave({reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()});
}

}  // namespace tokivu
