#pragma once

namespace tokivu {

// The sounds the clock asks for; each replaces what is playing.
class SoundCuePort {
public:
    virtual ~SoundCuePort() = default;
    virtual void PlayClick() = 0;
    virtual void PlayTicking() = 0;  // only when sound is on
    virtual void PlayAlarm() = 0;
    virtual void StopSound() = 0;
    // The chime of a full hour (0 to 23), once, whether sound is on or off;
    // returns how long it lasts in milliseconds (0: nothing plays).
    virtual int PlayChime(int hour) = 0;
};

// A clock that makes no sound: the frame tool and the benchmark.
class Silence final : public SoundCuePort {
public:
    void PlayClick() override {}
    void PlayTicking() override {}
    void PlayAlarm() override {}
    void StopSound() override {}
    int PlayChime(int) override { return 0; }
};

}  // namespace tokivu
