/*
 * Copies a sound's samples from a kept position, rewinding at the end when looping; a short copy
 * from the samples marks the cursor failed.
 */
#include "media/pcm_cursor.h"

#include <algorithm>

namespace tokivu {

size_t PcmCursor::Fill(uint8_t* out, size_t size) {
    if (Finished()) return 0;
    const uint64_t length = samples_->Size();
    size_t copied = 0;
    while (copied < size) {
        // Finished ruled out empty samples, so a rewind always leaves bytes and the loop cannot
        // spin.
        if (position_ == length) {
            if (!loop_) break;
            position_ = 0;
        }
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size - copied, length - position_));
        const size_t n = samples_->CopyAt(position_, out + copied, wanted);
        copied += n;
        position_ += n;
        if (n < wanted) {
            failed_ = true;
            break;
        }
    }
    return copied;
}

bool PcmCursor::Finished() const {
    if (!samples_ || samples_->Size() == 0 || failed_) return true;
    return !loop_ && position_ == samples_->Size();
}

}  // namespace tokivu
