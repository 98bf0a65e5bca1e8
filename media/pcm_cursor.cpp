#include "media/pcm_cursor.h"

#include <algorithm>
#include <cstring>

namespace tokivu {

size_t PcmCursor::Fill(uint8_t* out, size_t size) {
    if (!samples_ || samples_->empty()) return 0;
    const size_t length = samples_->size();
    size_t copied = 0;
    while (copied < size) {
        if (position_ == length) {
            if (!loop_) break;
            position_ = 0;
        }
        const size_t n = std::min(size - copied, length - position_);
        std::memcpy(out + copied, samples_->data() + position_, n);
        copied += n;
        position_ += n;
    }
    return copied;
}

bool PcmCursor::Finished() const {
    if (!samples_ || samples_->empty()) return true;
    return !loop_ && position_ == samples_->size();
}

}  // namespace tokivu
