#include "core/time_of_day_alarm.h"

#include <cstdio>
#include <utility>

namespace tokivu {

namespace {
constexpr int64_t SecondsPerDay = 86400;

int64_t LocalSeconds(const LocalTime& t) {
    return t.Day * SecondsPerDay + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<HourMinute> ParseHourMinute(const std::string& text) {
    const size_t colon = text.find(':');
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

void TimeOfDayAlarm::Set(HourMinute time, const LocalTime& now) {
    time_ = time;
    const int64_t today = now.Day * SecondsPerDay + time.Hour * 3600 + time.Minute * 60;
    due_ = today > LocalSeconds(now) ? today : today + SecondsPerDay;
}

void TimeOfDayAlarm::Check(const LocalTime& now) {
    if (!due_ || LocalSeconds(now) < *due_) return;
    due_.reset();
    rung_ = std::exchange(time_, std::nullopt);
    bell_.Ring(BellReason::TimeOfDay);
}

}  // namespace tokivu
