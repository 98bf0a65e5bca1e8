#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/regular_file.h"

namespace tokivu {

// A complete RIFF WAVE file in memory. Shared and immutable, so that a back
// end may keep what it made of it for as long as the image lives.
using SoundImage = std::shared_ptr<const std::vector<uint8_t>>;

// What a sound is for, as the desktop's volume controls tell them apart.
enum class SoundRole : uint8_t { Event, Alarm };

// What to play: a built-in image, or a WAVE file read when it is asked for
// (the user may replace it at any time), with the image to play instead when
// the file cannot be played. A null image with an empty path is no sound at all.
// A file with an opener is opened by it (through a pack's folder, say) and
// named by its path in messages only.
struct SoundSource {
    using Opener = std::function<UniqueFd()>;
    SoundImage Image;
    std::string Path;
    SoundImage Fallback;
    SoundRole Role = SoundRole::Event;
    Opener Open;

    static SoundSource BuiltIn(SoundImage image, SoundRole role = SoundRole::Event) {
        return {std::move(image), {}, nullptr, role, nullptr};
    }
    static SoundSource File(std::string path, SoundImage fallback = nullptr,
                            SoundRole role = SoundRole::Alarm) {
        return {nullptr, std::move(path), std::move(fallback), role, nullptr};
    }
    static SoundSource OpenedFile(std::string name, Opener open, SoundImage fallback, SoundRole role) {
        return {nullptr, std::move(name), std::move(fallback), role, std::move(open)};
    }
};

// A player of one sound at a time: every request replaces what is playing,
// at once. A sound that cannot be played is silence (or its fallback), and
// no request ever waits for the sound server or for a file.
class SoundBackend {
public:
    // Told, on any thread, that a file could not be played: its path, and why
    // in words ("it is not PCM or float"). A missing file is no trouble.
    using UnplayableFileHandler = std::function<void(const std::string& path, const std::string& why)>;

    virtual ~SoundBackend() = default;
    virtual void PlayOnce(const SoundSource& sound) = 0;
    // Repeats without end and without a gap, until the next request.
    virtual void Loop(const SoundSource& sound) = 0;
    virtual void Stop() = 0;

    // Set before the first request.
    void OnUnplayableFile(UnplayableFileHandler handler) { unplayable_ = std::move(handler); }

protected:
    void ReportUnplayable(const std::string& path, const std::string& why) const {
        if (unplayable_) unplayable_(path, why);
    }

private:
    UnplayableFileHandler unplayable_;
};

}  // namespace tokivu
