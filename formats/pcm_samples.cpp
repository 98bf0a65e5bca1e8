/*
 * Copies sample bytes from a position, out of a vector or out of a stretch of an open file. Each
 * request is clamped to Size, so a position at or past the end gives 0.
 */
#include "formats/pcm_samples.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tokivu {

size_t PcmInMemory::CopyAt(uint64_t position, uint8_t* out, size_t size) const {
    if (position >= bytes_.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, bytes_.size() - position));
    std::memcpy(out, bytes_.data() + position, n);
    return n;
}

PcmFileStretch::~PcmFileStretch() {
    if (fd_ >= 0) ::close(fd_);
}

size_t PcmFileStretch::CopyAt(uint64_t position, uint8_t* out, size_t size) const {
    if (position >= size_) return 0;
    size = static_cast<size_t>(std::min<uint64_t>(size, size_ - position));
    size_t got = 0;
    while (got < size) {
        // pread keeps the descriptor's offset untouched. A short read is continued and EINTR
        // retried; an error or end of file stops with what was got.
        const ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset_ + position + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

}  // namespace tokivu
