/*
 * Saves the reasons the bell rang for and silences it. On the first checked tick at or past the
 * due time, it rings each saved reason again.
 */
#include "core/alarm_snooze.h"

#include <algorithm>

#include "core/time_of_day_alarm.h"

namespace tokivu {

bool AlarmSnooze::Start(int minutes, const LocalTime& now) {
    if (!bell_.Ringing()) return false;
    reasons_ = bell_.Reasons();
    // Minutes outside 1 to 60 are clamped: 0 snoozes for one minute, 90 for sixty.
    due_ = LocalSeconds(now) + std::clamp(minutes, MinMinutes, MaxMinutes) * int64_t{60};
    bell_.Silence();
    return true;
}

void AlarmSnooze::Check(const LocalTime& now) {
    if (!due_ || LocalSeconds(now) < *due_) return;
    // Copied first, because Cancel clears reasons_ before the bell rings again.
    const uint8_t reasons = reasons_;
    Cancel();
    for (const BellReason reason : {BellReason::Countdown, BellReason::TimeOfDay})
        if (reasons & static_cast<uint8_t>(reason)) bell_.Ring(reason);
}

}  // namespace tokivu
