/*
 * Turns a UTC timespec into local hours, minutes, seconds, milliseconds and a day count, and keeps
 * the zone offset cached for one UTC minute.
 */
#include "media/local_clock.h"

#include "core/floor_div.h"

namespace tokivu {

timespec LocalClock::SystemUtc() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);  // served without a system call
    return now;
}

LocalTime LocalClock::Now() {
    const timespec now = utc_();
    // FloorDiv keeps times before the epoch in the right minute: -1 s gives minute -1, not 0.
    const int64_t minute = FloorDiv<int64_t>(now.tv_sec, 60);
    if (minute != offsetMinute_) {
        // tzset checks the system's time zone again; localtime_r alone would not.
        tzset();
        tm local{};
        const time_t seconds = now.tv_sec;
        // If localtime_r fails, the old offset stays, but the minute is still recorded, so the
        // lookup is not retried until the next minute.
        if (localtime_r(&seconds, &local)) offsetSeconds_ = local.tm_gmtoff;
        offsetMinute_ = minute;
    }
    const int64_t day = 86400;
    const int64_t local = now.tv_sec + offsetSeconds_;
    // Example: local 90061 s gives days 1 and ofDay 3661, which is 01:01:01.
    const int64_t days = FloorDiv<int64_t>(local, day);
    const int64_t ofDay = local - days * day;
    return {static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60),
            static_cast<int>(now.tv_nsec / 1000000), days};
}

}  // namespace tokivu
