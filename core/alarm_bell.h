#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/sound_cue_port.h"

namespace tokivu {

// Why the bell rings; both may at once.
enum class BellReason : uint8_t { Countdown = 1, TimeOfDay = 2 };

// The one alarm sound that the countdown and the time-of-day alarm share: it
// rings while either ran out, and one stop ends it for both.
class AlarmBell {
public:
    explicit AlarmBell(SoundCuePort& sound) : sound_(sound) {}

    // Starts the alarm sound, unless it rings already; either way the reason
    // is added to why it rings.
    void Ring(BellReason reason);
    // Stops it and brings the ticking back; nothing while it is silent.
    void Silence();
    bool Ringing() const { return reasons_ != 0; }
    bool RingsFor(BellReason reason) const { return (reasons_ & static_cast<uint8_t>(reason)) != 0; }
    // The BellReason bits it rings for.
    uint8_t Reasons() const { return reasons_; }

    // Each listener is told whenever what rings changes: the bell starts,
    // another reason joins it (ringing stays true), or it stops.
    void OnChange(std::function<void(bool ringing)> listener) { listeners_.push_back(std::move(listener)); }

private:
    void Tell() const;

    SoundCuePort& sound_;
    uint8_t reasons_ = 0;
    std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace tokivu
