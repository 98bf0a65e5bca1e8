/*
 * Counts a panel-set countdown down against the wall clock and rings the bell when it runs out.
 * The phase decides what CountSecond does: Idle and Ringing ignore it, Armed counts at once and
 * becomes Running, and Running counts only on a new wall second.
 */
#include "core/countdown_timer.h"

namespace tokivu {

void CountdownTimer::CountSecond(int wallSecond) {
    if (phase_ == CountdownPhase::Idle || phase_ == CountdownPhase::Ringing) return;
    // An Armed timer counts whatever the wall second, so a set countdown starts on the next frame.
    if (phase_ == CountdownPhase::Running && wallSecond == lastCountedSecond_) return;
    phase_ = CountdownPhase::Running;
    lastCountedSecond_ = wallSecond;
    seconds_ -= 1;
    if (seconds_ < 0) {
        seconds_ = 59;
        minutes_ -= 1;
    }
    // From 0:00 the next second borrows to -1 minutes, which rings and resets to 0:00.
    if (minutes_ < 0) StartAlarm();
}

void CountdownTimer::StartAlarm() {
    minutes_ = 0;
    seconds_ = 0;
    phase_ = CountdownPhase::Ringing;
    bell_.Ring(BellReason::Countdown);
}

void CountdownTimer::StopAlarm() {
    if (phase_ != CountdownPhase::Ringing) return;
    phase_ = CountdownPhase::Idle;
    bell_.Silence();
}

void CountdownTimer::MinusFiveMinutes() {
    // Down to the next multiple of five, or five less from one.
    if (minutes_ % MinusStep == 0)
        minutes_ -= MinusStep;
    else
        minutes_ = static_cast<int16_t>(minutes_ / MinusStep * MinusStep);
    seconds_ = SecondsAfterAStep;
    // For example, 17 becomes 15, 15 becomes 10 and 3 becomes 0, which ends as Idle at 0:00.
    if (minutes_ <= 0) {
        minutes_ = 0;
        seconds_ = 0;
        phase_ = CountdownPhase::Idle;
    }
}

void CountdownTimer::StartFiveSecondTest() {
    minutes_ = 0;
    seconds_ = TestSeconds;
    phase_ = CountdownPhase::Armed;
}

void CountdownTimer::PlusFifteenMinutes() {
    // Up to the next multiple of fifteen.
    minutes_ = static_cast<int16_t>(minutes_ / PlusStep * PlusStep + PlusStep);
    // For example, 17 becomes 30, 290 becomes 300, and 300 would give 315, capped to 300.
    if (minutes_ > MaxMinutes) minutes_ = MaxMinutes;
    seconds_ = SecondsAfterAStep;
    phase_ = CountdownPhase::Armed;
}

void CountdownTimer::Arm(int16_t minutes, int8_t seconds) {
    minutes_ = minutes;
    seconds_ = seconds;
    phase_ = CountdownPhase::Armed;
}

void CountdownTimer::CutToSeconds() {
    if (minutes_ <= 0) return;
    // For example, 12:01 becomes 0:03 and 12:40 becomes 0:40.
    if (seconds_ < CutSeconds) seconds_ = CutSeconds;
    minutes_ = 0;
}

void CountdownTimer::CutToThreeSeconds() {
    // Minutes stay, so 5:40 becomes 5:03.
    if (seconds_ > CutSeconds) seconds_ = CutSeconds;
}

void CountdownTimer::RunFrom(int16_t minutes, int8_t seconds, int wallSecond) {
    minutes_ = minutes;
    seconds_ = seconds;
    phase_ = CountdownPhase::Running;
    // Recording this second keeps a later frame in the same second from counting it again.
    lastCountedSecond_ = wallSecond;
}

}  // namespace tokivu
