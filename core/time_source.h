#pragma once

namespace tokivu {

// One sample of the local wall-clock time.
struct LocalTime {
    int Hour = 0;         // 0..23
    int Minute = 0;       // 0..59
    int Second = 0;       // 0..59
    int Millisecond = 0;  // 0..999
};

// The one seam through which the core reads the time of day.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual LocalTime Now() = 0;
};

}  // namespace tokivu
