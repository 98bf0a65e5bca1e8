#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tokivu {

// A complete RIFF WAVE file in memory. Shared and immutable, so that a back
// end may keep what it made of it for as long as the image lives.
using SoundImage = std::shared_ptr<const std::vector<uint8_t>>;

// What to play: a built-in image, or a WAVE file read when it is asked for
// (the user may replace it at any time). A null image with an empty path is
// no sound at all.
struct SoundSource {
    SoundImage Image;
    std::string Path;

    static SoundSource BuiltIn(SoundImage image) { return {std::move(image), {}}; }
    static SoundSource File(std::string path) { return {nullptr, std::move(path)}; }
};

// A player of one sound at a time: every request replaces what is playing,
// at once. A sound that cannot be played is silence (there is no default
// sound to fall back on), and no request ever waits for the sound server.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void PlayOnce(const SoundSource& sound) = 0;
    // Repeats without end and without a gap, until the next request.
    virtual void Loop(const SoundSource& sound) = 0;
    virtual void Stop() = 0;
};

}  // namespace tokivu
