#pragma once

namespace tokivu {

// The sound requests the clock makes; each replaces what is playing.
class SoundCuePort {
public:
    virtual ~SoundCuePort() = default;
    virtual void PlayClick() = 0;
    virtual void PlayTicking() = 0;  // only when sound is on
    virtual void PlayAlarm() = 0;
    virtual void StopSound() = 0;
};

}  // namespace tokivu
