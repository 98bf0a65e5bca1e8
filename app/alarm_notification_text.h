#pragma once
#include <optional>
#include <string>

#include "core/time_of_day_alarm.h"

namespace tokivu {

// What rings, as the desktop notification tells it.
struct RingingReport {
    bool Countdown = false;
    std::optional<HourMinute> Alarm;  // the time of the alarm that rings
    int SnoozeMinutes = 10;
    // The user's alarm sound that could not be played, and why; empty when it plays.
    std::string UnplayablePath;
    std::string UnplayableWhy;
};

// A notification's title and text, both plain (no markup).
struct NotificationText {
    std::string Summary;
    std::string Body;
    friend bool operator==(const NotificationText&, const NotificationText&) = default;
};

NotificationText DescribeRinging(const RingingReport& report);
// For an alarm whose time passed while no clock ran (or the clock was stopped)
// more than half an hour before it ran again: it did not ring.
NotificationText DescribeMissed(HourMinute alarm);

}  // namespace tokivu
