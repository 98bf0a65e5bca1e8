#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tokivu {

// A sound's samples, held in memory or read from its file as they are played.
class PcmSamples {
public:
    virtual ~PcmSamples() = default;
    virtual uint64_t Size() const = 0;
    // Copies size bytes from position into out; fewer only when they could
    // not be had (a file cut short or unreadable since it was opened).
    virtual size_t CopyAt(uint64_t position, uint8_t* out, size_t size) const = 0;
};

class PcmInMemory final : public PcmSamples {
public:
    explicit PcmInMemory(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t CopyAt(uint64_t position, uint8_t* out, size_t size) const override;
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A stretch of an open file, read where it is asked for: a long sound costs
// no more memory than the sound server's buffer.
class PcmFileStretch final : public PcmSamples {
public:
    // Takes the open descriptor over.
    PcmFileStretch(int fd, uint64_t offset, uint64_t size) : fd_(fd), offset_(offset), size_(size) {}
    ~PcmFileStretch() override;
    PcmFileStretch(const PcmFileStretch&) = delete;
    PcmFileStretch& operator=(const PcmFileStretch&) = delete;

    uint64_t Size() const override { return size_; }
    size_t CopyAt(uint64_t position, uint8_t* out, size_t size) const override;

private:
    int fd_;
    uint64_t offset_;
    uint64_t size_;
};

}  // namespace tokivu
