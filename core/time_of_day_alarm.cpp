/*
 * Keeps one alarm's due moment as local seconds since 1970 and rings it from the ticks given to
 * Check. Set and Restore compute that moment. Check compares each tick with it, then moves the
 * alarm on or clears it before it rings the bell or reports a miss.
 */
#include "core/time_of_day_alarm.h"

#include <cstdio>
#include <utility>

#include "core/calendar_day.h"
#include "core/floor_div.h"

namespace tokivu {

namespace {
constexpr int64_t SecondsPerDay = 86400;

int64_t SecondsOfDay(HourMinute time) { return time.Hour * 3600 + time.Minute * 60; }

// The first moment after `now` at `time` on one of `days` (any day when none).
int64_t NextDue(HourMinute time, AlarmDays days, const LocalTime& now) {
    const int64_t after = LocalSeconds(now);
    for (int64_t day = now.Day;; ++day) {
        // Example: day 19000 at 07:30 is 19000 * 86400 + 27000 = 1641627000. The moment must be
        // strictly after now, so setting 07:30 at exactly 07:30:00 gives the next matching day.
        const int64_t due = day * SecondsPerDay + SecondsOfDay(time);
        if (due > after && (!days.Repeats() || days.Has(WeekdayOf(day)))) return due;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<HourMinute> ParseHourMinute(const std::string& text) {
    const size_t colon = text.find(':');
    // One or two hour digits before the colon and exactly two minute digits after it: "7:05" and
    // "07:05" pass, "7:5" does not.
    if (colon != 1 && colon != 2) return std::nullopt;
    if (text.size() != colon + 3) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != colon && !IsDigit(text[i])) return std::nullopt;
    const int hour = std::stoi(text.substr(0, colon));
    const int minute = std::stoi(text.substr(colon + 1));
    if (hour > 23 || minute > 59) return std::nullopt;
    return HourMinute{hour, minute};
}

std::string FormatHourMinute(HourMinute time) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.Hour, time.Minute);
    return text;
}

int64_t LocalSeconds(const LocalTime& t) {
    return t.Day * SecondsPerDay + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

void TimeOfDayAlarm::Set(HourMinute time, const LocalTime& now, AlarmDays days) {
    time_ = time;
    days_ = days;
    due_ = NextDue(time, days, now);
}

void TimeOfDayAlarm::Restore(HourMinute time, AlarmDays days, int64_t dueDay, const LocalTime& now) {
    if (dueDay > now.Day + 7) {
        Set(time, now, days);
        return;
    }
    time_ = time;
    days_ = days;
    due_ = dueDay * SecondsPerDay + SecondsOfDay(time);
}

std::optional<int64_t> TimeOfDayAlarm::DueDay() const {
    if (!due_) return std::nullopt;
    // FloorDiv keeps a moment before 1970 on its own day: second -1 is day -1, where plain
    // division would give 0.
    return FloorDiv<int64_t>(*due_, SecondsPerDay);
}

void TimeOfDayAlarm::Check(const LocalTime& now) {
    if (!due_ || LocalSeconds(now) < *due_) return;
    // Copied first because Clear below empties time_.
    const HourMinute time = *time_;
    // Example: due 07:30:00 and first seen at 08:00:01 is 1801 seconds late, over the 1800 of
    // grace, so it is missed; at 08:00:00 it still rings.
    const bool missed = LocalSeconds(now) - *due_ > GraceSeconds;
    // The due moment moves past now, or is cleared, before the bell or listener is called, so one
    // due moment fires at most once.
    if (days_.Repeats()) {
        due_ = NextDue(time, days_, now);
    } else {
        Clear();
    }
    if (missed) {
        if (missed_) missed_(time);
        return;
    }
    rung_ = time;
    bell_.Ring(BellReason::TimeOfDay);
}

}  // namespace tokivu
