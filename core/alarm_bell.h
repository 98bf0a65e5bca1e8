#pragma once
#include <functional>

#include "core/sound_cue_port.h"

namespace tokivu {

// The one alarm sound that the countdown and the time-of-day alarm share: it
// rings while either ran out, and one stop ends it for both.
class AlarmBell {
public:
    explicit AlarmBell(SoundCuePort& sound) : sound_(sound) {}

    // Starts the alarm sound, unless it rings already.
    void Ring();
    // Stops it and brings the ticking back; nothing while it is silent.
    void Silence();
    bool Ringing() const { return ringing_; }

    // Told each time the bell starts or stops ringing.
    void OnChange(std::function<void(bool ringing)> listener) { listener_ = std::move(listener); }

private:
    SoundCuePort& sound_;
    bool ringing_ = false;
    std::function<void(bool)> listener_;
};

}  // namespace tokivu
