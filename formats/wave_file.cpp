/*
 * Finds the format and the whole sample frames of a RIFF WAVE image, then takes the samples either
 * from a span in memory or from an open file. LocateWave walks the chunk headers through a
 * WaveReader callback, which HeaderBlocks buffers so that many small chunks cost one read per 64
 * KiB block; ReadFormat checks the "fmt " chunk. ParseWave gives LocateWave a reader over a span
 * and copies the samples. ReadWaveFile opens through the regular-file helpers with the 64 MiB
 * limit and maps their status to a WaveError. It then either reads the samples into memory or,
 * above StreamedAboveBytes, hands the open descriptor over to be read as the sound plays.
 */
#include "formats/wave_file.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "formats/regular_file.h"

namespace tokivu {
namespace {

// Little-endian fields; the caller makes sure 2 or 4 bytes can be read at p.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Compares only the four id characters, not the literal's terminating NUL.
bool IsId(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;
// The KSDATAFORMAT_SUBTYPE GUIDs after their first two bytes (the format tag).
constexpr uint8_t SubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The longest format chunk read: WAVE_FORMAT_EXTENSIBLE's.
constexpr uint32_t ExtensibleFormatBytes = 40;
// How much of the file one read of the headers takes.
constexpr size_t HeaderBlockBytes = 64 * 1024;

// The headers' bytes, read through `read` a block at a time: walking a file
// of many small chunks reads each block once, not each chunk.
class HeaderBlocks {
public:
    // Holds read by reference, so the WaveReader must outlive these blocks; end is the image size
    // that every request is checked against.
    HeaderBlocks(uint64_t end, const WaveReader& read) : end_(end), read_(read) {}

    bool Copy(uint64_t offset, size_t size, uint8_t* out) {
        // A hit only if [offset, offset+size) lies inside the held block, written as subtractions
        // so that nothing overflows: with start 0 and 65536 held, offset 65530 and size 8 leave
        // only 6 bytes, so a new block is read from 65530.
        if (offset < start_ || offset - start_ > held_ || size > held_ - (offset - start_)) {
            if (offset > end_ || size > end_ - offset) return false;
            // A block runs up to 64 KiB but no further than the end; a request larger than that is
            // read whole, since size is already known to fit before end.
            held_ = static_cast<size_t>(std::min<uint64_t>(HeaderBlockBytes, end_ - offset));
            if (held_ < size) held_ = size;
            // The buffer only grows and is reused by later blocks.
            block_.resize(std::max(block_.size(), held_));
            start_ = offset;
            if (!read_(offset, held_, block_.data())) {
                // Nothing held after a failed read, so stale bytes from the moved start_ are never
                // served.
                held_ = 0;
                return false;
            }
        }
        std::memcpy(out, block_.data() + (offset - start_), size);
        return true;
    }

private:
    uint64_t end_;
    const WaveReader& read_;
    std::vector<uint8_t> block_;
    uint64_t start_ = 0;
    size_t held_ = 0;
};

// Callers pass only PCM or float tags: float must be 32 bits, and anything else is integer PCM
// chosen by container size, with 8 bits unsigned as WAVE has it.
std::variant<SampleType, WaveError> SampleTypeOf(uint16_t tag, uint16_t bits) {
    if (tag == FormatFloat) {
        if (bits != 32) return WaveError::BadBits;
        return SampleType::Float32;
    }
    switch (bits) {
    case 8: return SampleType::UInt8;
    case 16: return SampleType::Int16;
    case 24: return SampleType::Int24;
    case 32: return SampleType::Int32;
    default: return WaveError::BadBits;
    }
}

// p holds up to 40 bytes of the chunk and size says how many are real; below 16 there is not even
// the basic format. Offsets: 0 tag, 2 channels, 4 rate, 12 block align, 14 bits; the byte rate at
// 8 is not used.
std::variant<PcmFormat, WaveError> ReadFormat(const uint8_t* p, uint32_t size) {
    if (size < 16) return WaveError::NoFormat;
    uint16_t tag = Le16(p);
    const uint16_t channels = Le16(p + 2);
    const uint32_t rate = Le32(p + 4);
    const uint16_t blockAlign = Le16(p + 12);
    const uint16_t bits = Le16(p + 14);
    uint32_t mask = 0;
    if (tag == FormatExtensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID.
        if (size < ExtensibleFormatBytes || Le16(p + 16) < 22) return WaveError::NotPcm;
        // The GUID occupies bytes 24 to 39; its last 14 bytes must match, and its first two become
        // the real format tag.
        if (std::memcmp(p + 26, SubformatTail, sizeof SubformatTail) != 0) return WaveError::NotPcm;
        tag = Le16(p + 24);
        // Valid bits may not exceed the container; beyond that check, the sample type follows the
        // container bits.
        if (Le16(p + 18) > bits) return WaveError::BadBits;
        mask = Le32(p + 20);
        // A mask that does not name one speaker per channel says nothing usable.
        if (std::popcount(mask) != channels) mask = 0;
    }
    // Checked after the extensible tag has been replaced, so an extensible file counts as whatever
    // its GUID names.
    if (tag != FormatPcm && tag != FormatFloat) return WaveError::NotPcm;
    if (channels == 0) return WaveError::NoChannels;
    if (channels > MaxWaveChannels) return WaveError::TooManyChannels;
    const auto type = SampleTypeOf(tag, bits);
    if (auto* error = std::get_if<WaveError>(&type)) return *error;
    if (rate < MinWaveRate || rate > MaxWaveRate) return WaveError::BadRate;
    const PcmFormat format{channels, rate, std::get<SampleType>(type), mask};
    // The header's block alignment must equal what PcmFormat computes for these channels and this
    // sample type, or frames would be cut at the wrong places.
    if (blockAlign != format.BytesPerFrame()) return WaveError::BadBlockAlign;
    return format;
}

}  // namespace

// The texts quote the limits MaxWaveFileBytes, MaxWaveChannels, MinWaveRate and MaxWaveRate; a
// value outside the enum gets the fallback.
const char* Describe(WaveError error) {
    switch (error) {
    case WaveError::NotAFile: return "it is not a regular file";
    case WaveError::Unreadable: return "it cannot be read";
    case WaveError::TooLarge: return "it is larger than 64 MiB";
    case WaveError::Truncated: return "its header is cut short";
    case WaveError::NotRiffWave: return "it is not a RIFF WAVE file";
    case WaveError::ChunkPastEnd: return "a chunk runs past the end of the file";
    case WaveError::NoFormat: return "it has no format chunk";
    case WaveError::NotPcm: return "it is not PCM or float";
    case WaveError::NoChannels: return "it has no channels";
    case WaveError::TooManyChannels: return "it has more than 8 channels";
    case WaveError::BadBits: return "its sample size is not 8, 16, 24 or 32 bits";
    case WaveError::BadRate: return "its sample rate is not 8000 to 192000 Hz";
    case WaveError::BadBlockAlign: return "its block alignment does not match its format";
    case WaveError::NoData: return "it has no data chunk";
    case WaveError::DataPastEnd: return "its data chunk runs past the end of the file";
    case WaveError::NoSamples: return "it holds no samples";
    }
    return "unknown error";
}

std::variant<WaveLayout, WaveError> LocateWave(uint64_t end, const WaveReader& reader) {
    HeaderBlocks headers(end, reader);
    const auto read = [&](uint64_t offset, size_t size, uint8_t* out) {
        return headers.Copy(offset, size, out);
    };
    uint8_t header[12];
    // An image under 12 bytes, or one whose first 12 cannot be read, is Truncated.
    if (end < sizeof header || !read(0, sizeof header, header)) return WaveError::Truncated;
    if (!IsId(header, "RIFF") || !IsId(header + 8, "WAVE")) return WaveError::NotRiffWave;

    // Writers often get the RIFF size wrong; the chunks themselves are checked
    // against the real end instead.
    uint64_t pos = 12;
    bool haveFormat = false;
    PcmFormat format;
    // Stops once fewer than 8 bytes remain, so a few stray trailing bytes are ignored rather than
    // refused.
    while (pos + 8 <= end) {
        uint8_t chunk[8];
        if (!read(pos, sizeof chunk, chunk)) return WaveError::Unreadable;
        const uint64_t size = Le32(chunk + 4);
        const uint64_t body = pos + 8;
        const bool isData = IsId(chunk, "data");
        // body is at most end here, so end - body cannot wrap; a data chunk that is too long gets
        // its own error.
        if (size > end - body) return isData ? WaveError::DataPastEnd : WaveError::ChunkPastEnd;

        // Only the first "fmt " chunk is parsed; any later one is skipped like an unknown chunk.
        if (IsId(chunk, "fmt ") && !haveFormat) {
            uint8_t fields[ExtensibleFormatBytes];
            // At most 40 bytes are read: a longer chunk's extra bytes are ignored, and a shorter
            // one passes its real length so that ReadFormat can refuse it.
            const auto length = static_cast<uint32_t>(std::min<uint64_t>(size, sizeof fields));
            if (!read(body, length, fields)) return WaveError::Unreadable;
            auto parsed = ReadFormat(fields, length);
            if (auto* error = std::get_if<WaveError>(&parsed)) return *error;
            format = std::get<PcmFormat>(parsed);
            haveFormat = true;
        } else if (isData) {
            // A data chunk before any format is refused outright, without looking further.
            if (!haveFormat) return WaveError::NoFormat;
            // A partial frame at the end is dropped: 1003 bytes at 4 bytes a frame give 250
            // frames, or 1000 bytes. The first data chunk ends the walk.
            const uint64_t frames = size / format.BytesPerFrame();
            if (frames == 0) return WaveError::NoSamples;
            return WaveLayout{format, body, frames * format.BytesPerFrame()};
        }
        // Odd-sized chunks are followed by a fill byte.
        pos = body + size + (size & 1);
    }
    return haveFormat ? WaveError::NoData : WaveError::NoFormat;
}

// The reader refuses any range outside the span, and the samples are copied out into the result.
WaveResult ParseWave(std::span<const uint8_t> image) {
    const auto located = LocateWave(image.size(), [&](uint64_t offset, size_t size, uint8_t* out) {
        if (offset > image.size() || size > image.size() - offset) return false;
        std::memcpy(out, image.data() + offset, size);
        return true;
    });
    if (auto* error = std::get_if<WaveError>(&located)) return *error;
    const WaveLayout& layout = std::get<WaveLayout>(located);
    const uint8_t* samples = image.data() + layout.DataOffset;
    return WaveFile{layout.Format, {samples, samples + layout.DataBytes}};
}

WaveReader FileWaveReader(int fd) {
    // Captures fd by value without owning it. The loop picks up partial reads and retries after
    // EINTR; an error, or end of file (n == 0) from a file that shrank, makes the read fail.
    return [fd](uint64_t offset, size_t size, uint8_t* out) {
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd, out + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    };
}

namespace {
// Declared here so that the public overloads below can call it.
std::variant<WaveSound, WaveError> ReadOpenedWaveFile(OpenedFile file);
}  // namespace

std::variant<WaveSound, WaveError> ReadWaveFile(const std::string& path) {
    return ReadOpenedWaveFile(OpenRegularFile(path, MaxWaveFileBytes));
}

std::variant<WaveSound, WaveError> ReadWaveFile(UniqueFd fd) {
    // A negative descriptor is reported as no file, with no attempt to use it.
    if (fd.Get() < 0) return WaveError::NotAFile;
    return ReadOpenedWaveFile(OpenedRegularFile(std::move(fd), MaxWaveFileBytes));
}

namespace {
std::variant<WaveSound, WaveError> ReadOpenedWaveFile(OpenedFile file) {
    switch (file.status) {
    case RegularFile::Status::Read: break;
    case RegularFile::Status::OpenFailed:
        // Only a missing file or path counts as no file; any other open error is Unreadable.
        return file.error == ENOENT || file.error == ENOTDIR ? WaveError::NotAFile : WaveError::Unreadable;
    case RegularFile::Status::NotRegular: return WaveError::NotAFile;
    case RegularFile::Status::TooLarge: return WaveError::TooLarge;
    case RegularFile::Status::ReadFailed: return WaveError::Unreadable;
    }
    // Borrowed for the header reads; file still owns the descriptor.
    const int fd = file.fd.Get();
    const WaveReader read = FileWaveReader(fd);
    // file.size is the size when the file was opened, already limited to MaxWaveFileBytes.
    const auto located = LocateWave(file.size, read);
    if (auto* error = std::get_if<WaveError>(&located)) return *error;
    const WaveLayout& layout = std::get<WaveLayout>(located);
    if (layout.DataBytes > StreamedAboveBytes) {
        // Release hands the descriptor to PcmFileStretch, so file no longer closes it.
        return WaveSound{layout.Format, std::make_shared<const PcmFileStretch>(
                                            file.fd.Release(), layout.DataOffset, layout.DataBytes)};
    }
    // DataBytes is at most StreamedAboveBytes here, so it fits in size_t.
    std::vector<uint8_t> samples(static_cast<size_t>(layout.DataBytes));
    // Cut short since it was opened: what is left is no sound to trust.
    if (!read(layout.DataOffset, samples.size(), samples.data())) return WaveError::Unreadable;
    return WaveSound{layout.Format, std::make_shared<const PcmInMemory>(std::move(samples))};
}
}  // namespace

}  // namespace tokivu
