#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tokivu {

// The flags of the platform's one sound call, with their original values.
enum SoundFlag : uint32_t {
    SoundSync = 0,
    SoundAsync = 1,      // return at once
    SoundNoDefault = 2,  // a sound that cannot be played is silence, never a fallback
    SoundMemory = 4,     // the sound is an image in memory, not a path
    SoundLoop = 8,       // repeat without end and without a gap
};

// A complete RIFF WAVE file in memory. Shared and immutable, so that a back
// end may keep what it made of it for as long as the image lives.
using SoundImage = std::shared_ptr<const std::vector<uint8_t>>;

// What a request plays: Image with SoundMemory, Path without. An absent sound
// (a null image, an empty path) is the request that stops the playing sound.
struct SoundSource {
    SoundImage Image;
    std::string Path;
};

// A player of one sound at a time: every request stops what is playing
// before its own sound starts. There is no default sound to fall back on, so
// a sound that cannot be played is silence with or without SoundNoDefault.
// A loop is always asynchronous: waiting for it would never return.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void PlaySound(const SoundSource& sound, uint32_t flags) = 0;
};

}  // namespace tokivu
