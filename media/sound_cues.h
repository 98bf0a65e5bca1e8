#pragma once
#include <array>
#include <string>

#include "core/clock_state.h"
#include "core/file_names.h"
#include "core/sound_cue_port.h"
#include "media/sound_backend.h"

namespace tokivu {

enum SoundSlot : int { TickSound = 0, ClickSound = 1 };

// The clock's sounds as requests to a sound back end.
class SoundCues final : public SoundCuePort {
public:
    // exeDir is the executable's folder with a trailing '/'; the window sets
    // it before the sounds are loaded.
    SoundCues(SoundBackend& backend, const ClockState& state, const std::string& exeDir)
        : backend_(backend), state_(state), exeDir_(exeDir) {}

    // Keeps the resource ":/WAV/<name>" in the slot; throws ResourceError if
    // there is no such resource, and the slot keeps what it held.
    void LoadSound(const std::string& name, int index);

    void PlayClick() override;
    void PlayTicking() override;
    void PlayAlarm() override;
    void StopSound() override;

    const SoundImage& Slot(int index) const { return slots_.at(static_cast<size_t>(index)); }
    // Where the alarm looks for the user's own sound.
    std::string AlarmPath() const { return exeDir_ + AlarmFileName; }

private:
    void PlayMemory(int index, uint32_t flags);

    SoundBackend& backend_;
    const ClockState& state_;
    const std::string& exeDir_;
    std::array<SoundImage, 2> slots_;
};

}  // namespace tokivu
