#pragma once
#include <cstdint>

#include "core/alarm_bell.h"

namespace tokivu {

enum class CountdownPhase : uint8_t {
    Idle,     // nothing to count
    Armed,    // set from the panel: the next frame counts its first second
    Running,  // counts each new wall-clock second a frame sees
    Ringing,  // ran out: the alarm loops until a click stops it
};

// The countdown set from the panel, shown as "-MMM:SS" at the top, that ends
// in a looping alarm.
class CountdownTimer {
public:
    explicit CountdownTimer(AlarmBell& bell) : bell_(bell) {}

    // Called with the wall-clock second of every drawn frame. Counts one
    // second each time that second changes, at most one a frame: seconds
    // without a drawn frame are not made up.
    void CountSecond(int wallSecond);

    // The panel's three timer zones.
    void MinusFiveMinutes();
    void PlusFifteenMinutes();
    void StartFiveSecondTest();
    // A countdown of minutes:seconds (1 s to MaxMinutes), armed as the
    // panel's operations arm it: the next frame counts its first second.
    void Arm(int16_t minutes, int8_t seconds);
    // The keys that shorten a running countdown.
    void CutToSeconds();
    void CutToThreeSeconds();
    // Ends a ringing countdown and stops the bell; otherwise nothing.
    void StopAlarm();

    // A countdown of minutes:seconds that counted its last second at `wallSecond`.
    void RunFrom(int16_t minutes, int8_t seconds, int wallSecond);

    int16_t Minutes() const { return minutes_; }
    int8_t Seconds() const { return seconds_; }
    CountdownPhase Phase() const { return phase_; }
    int LastCountedSecond() const { return lastCountedSecond_; }

    static constexpr int16_t MaxMinutes = 300;
    static constexpr int16_t MinusStep = 5;
    static constexpr int16_t PlusStep = 15;
    static constexpr int8_t SecondsAfterAStep = 9;
    static constexpr int8_t TestSeconds = 5;
    static constexpr int8_t CutSeconds = 3;

private:
    void StartAlarm();

    AlarmBell& bell_;
    int16_t minutes_ = 0;
    int8_t seconds_ = 0;
    CountdownPhase phase_ = CountdownPhase::Idle;
    int lastCountedSecond_ = 0;  // while Running
};

}  // namespace tokivu
