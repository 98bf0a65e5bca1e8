#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/pcm_samples.h"

namespace tokivu {

// Hands out a sound's samples in whatever amounts a stream asks for: once,
// or endlessly with the end joined straight to the start.
class PcmCursor {
public:
    using Samples = std::shared_ptr<const PcmSamples>;

    PcmCursor() = default;
    PcmCursor(Samples samples, bool loop) : samples_(std::move(samples)), loop_(loop) {}

    // Copies the next bytes into out, at most size of them; a loop always
    // fills out, a one-shot stops at its end. Returns how many were copied.
    // Samples that can no longer be had (a file cut short while it plays)
    // end the sound.
    size_t Fill(uint8_t* out, size_t size);
    // Whether nothing is left to hand out: a one-shot past its end, a sound
    // whose samples failed, or no sound.
    bool Finished() const;
    // Whether its samples could no longer be had.
    bool Failed() const { return failed_; }
    bool Looping() const { return loop_; }

private:
    Samples samples_;
    bool loop_ = false;
    bool failed_ = false;
    uint64_t position_ = 0;
};

}  // namespace tokivu
