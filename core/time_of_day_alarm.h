#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/alarm_bell.h"
#include "core/alarm_days.h"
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

// Local seconds since 1970 of a moment.
int64_t LocalSeconds(const LocalTime& t);

// The one alarm at a time of day. It rings at the first tick at or after its
// time, so a clock that was stopped, suspended or not running past it rings
// at once when it runs again, up to GraceSeconds late; later than that it is
// missed: it does not ring, and whoever listens is told. Then a one-time
// alarm is gone and a repeating one waits for its next day.
class TimeOfDayAlarm {
public:
    static constexpr int64_t GraceSeconds = 30 * 60;

    explicit TimeOfDayAlarm(AlarmBell& bell) : bell_(bell) {}

    // Sets it for the next time the clock reads `time` after `now`, on one
    // of `days` when it repeats.
    void Set(HourMinute time, const LocalTime& now, AlarmDays days = {});
    // Sets it as kept: due on `dueDay` (local days since 1970) at `time`,
    // even when that has passed (the next check rings it or calls it
    // missed). A day more than a week ahead of `now` is not believed: it is
    // set as Set sets it.
    void Restore(HourMinute time, AlarmDays days, int64_t dueDay, const LocalTime& now);
    void Clear() {
        due_.reset();
        time_.reset();
        days_ = {};
    }
    const std::optional<HourMinute>& Time() const { return time_; }
    AlarmDays Days() const { return days_; }
    // The local day it rings on next, while it is set.
    std::optional<int64_t> DueDay() const;
    // The time of the alarm that rang last, if any did.
    const std::optional<HourMinute>& LastRung() const { return rung_; }

    // Told the time of each alarm that was missed.
    void OnMissed(std::function<void(HourMinute)> listener) { missed_ = std::move(listener); }

    // Called with every tick's time: rings once the time has come.
    void Check(const LocalTime& now);

private:
    AlarmBell& bell_;
    std::optional<HourMinute> time_;
    AlarmDays days_;
    std::optional<int64_t> due_;  // in local seconds since 1970
    std::optional<HourMinute> rung_;
    std::function<void(HourMinute)> missed_;
};

}  // namespace tokivu
