#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/alarm_bell.h"
#include "core/time_source.h"

namespace tokivu {

// An hour and minute of the day, 00:00 to 23:59.
struct HourMinute {
    int Hour = 0;
    int Minute = 0;
    friend bool operator==(const HourMinute&, const HourMinute&) = default;
};

// "HH:MM" (24-hour, one or two digits for the hour) as an hour and minute;
// nothing for any other text.
std::optional<HourMinute> ParseHourMinute(const std::string& text);
// Always "HH:MM".
std::string FormatHourMinute(HourMinute time);

// The one alarm at a time of day. It rings at the first tick at or after its
// time, so a clock that was stopped or suspended past it rings at once when
// it runs again; once it has rung it is gone.
class TimeOfDayAlarm {
public:
    explicit TimeOfDayAlarm(AlarmBell& bell) : bell_(bell) {}

    // Sets it for the next time the clock reads `time` after `now`.
    void Set(HourMinute time, const LocalTime& now);
    void Clear() {
        due_.reset();
        time_.reset();
    }
    const std::optional<HourMinute>& Time() const { return time_; }
    // The time of the alarm that rang last, if any did.
    const std::optional<HourMinute>& LastRung() const { return rung_; }

    // Called with every tick's time: rings once the time has come.
    void Check(const LocalTime& now);

private:
    AlarmBell& bell_;
    std::optional<HourMinute> time_;
    std::optional<int64_t> due_;  // in local seconds since 1970
    std::optional<HourMinute> rung_;
};

}  // namespace tokivu
