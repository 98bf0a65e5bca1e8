/*
 * Runs the countdown kept in ClockState. CountdownTick counts wall-clock seconds down and starts
 * the alarm; the panel and key methods set, arm or shorten the count. LastSecond holds either the
 * last counted second or a negative mode mark.
 */
#include "core/clock.h"

namespace tokivu {

void Clock::CountdownTick(int second) {
    ClockState& s = State;
    // The idle and ringing marks are negative, so neither state counts.
    if (s.LastSecond < 0) return;
    if (second == s.LastSecond) return;
    // Counts changes of the wall-clock second that drawn ticks see, at most
    // one a tick; seconds without a drawn tick are not made up.
    s.LastSecond = static_cast<int8_t>(second);
    s.TimerSeconds -= 1;
    // From 0:00 the borrow drives minutes to -1, so the alarm starts one second after 0:00 is
    // shown.
    if (s.TimerSeconds < 0) {
        s.TimerSeconds = 59;
        s.TimerMinutes -= 1;
    }
    if (s.TimerMinutes < 0) StartAlarm();
}

void Clock::StartAlarm() {
    State.TimerMinutes = 0;
    State.TimerSeconds = 0;
    State.LastSecond = CountdownRinging;
    sound_.PlayAlarm();
}

void Clock::StopAlarm() {
    // Only a ringing countdown stops here; the ticking sound then resumes.
    if (State.LastSecond != CountdownRinging) return;
    sound_.StopSound();
    State.LastSecond = CountdownIdle;
    sound_.PlayTicking();
}

void Clock::CountdownDown() {
    ClockState& s = State;
    // A whole multiple drops a full step; anything else rounds down to the multiple below.
    if (s.TimerMinutes % TimerStepDown == 0)
        s.TimerMinutes -= TimerStepDown;
    else
        s.TimerMinutes = static_cast<int16_t>(s.TimerMinutes / TimerStepDown * TimerStepDown);
    s.TimerSeconds = 9;
    if (s.TimerMinutes <= 0) {
        s.TimerMinutes = 0;
        s.TimerSeconds = 0;
        s.LastSecond = CountdownIdle;
    }
}

void Clock::CountdownTest() {
    State.TimerMinutes = 0;
    State.TimerSeconds = 5;
    State.LastSecond = CountdownArmed;
}

void Clock::CountdownUp() {
    ClockState& s = State;
    // Rounds down to a multiple of the step, then adds one step, capped at TimerMaxMinutes.
    s.TimerMinutes = static_cast<int16_t>(s.TimerMinutes / TimerStepUp * TimerStepUp + TimerStepUp);
    if (s.TimerMinutes > TimerMaxMinutes) s.TimerMinutes = TimerMaxMinutes;
    s.TimerSeconds = 9;
    s.LastSecond = CountdownArmed;
}

void Clock::CountdownSkipMinutes() {
    if (State.TimerMinutes <= 0) return;
    // Keeps at least three seconds to run once the minutes are cut.
    if (State.TimerSeconds < 3) State.TimerSeconds = 3;
    State.TimerMinutes = 0;
}

void Clock::CountdownSkipSeconds() {
    if (State.TimerSeconds > 3) State.TimerSeconds = 3;
}

}  // namespace tokivu
