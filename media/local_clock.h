#pragma once
#include <cstdint>
#include <ctime>

#include "core/time_source.h"

namespace tokivu {

// The local wall-clock time of this machine: the UTC time plus the time
// zone's offset. The offset is looked up again once a UTC minute, which is
// when a daylight-saving change can happen, so that a tick costs no system
// call or time-zone file check and a new time zone shows within a minute.
class LocalClock final : public TimeSource {
public:
    // Where the UTC time comes from: the system's clock, or a test's.
    using UtcSource = timespec (*)();
    static timespec SystemUtc();

    explicit LocalClock(UtcSource utc = SystemUtc) : utc_(utc) {}
    LocalTime Now() override;

private:
    UtcSource utc_;
    int64_t offsetMinute_ = INT64_MIN;  // the UTC minute the offset was looked up in
    int64_t offsetSeconds_ = 0;
};

}  // namespace tokivu
