#pragma once
#include <cstdint>

namespace tokivu {

// One sample of the local wall-clock time.
struct LocalTime {
    int Hour = 0;         // 0..23
    int Minute = 0;       // 0..59
    int Second = 0;       // 0..59
    int Millisecond = 0;  // 0..999
    int64_t Day = 0;      // local days since 1 January 1970: tells one 07:30 from the next
};

// The one seam through which the core reads the time of day.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual LocalTime Now() = 0;
};

}  // namespace tokivu
