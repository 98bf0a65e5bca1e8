#pragma once
#include <cstdint>
#include <optional>

#include "core/alarm_bell.h"
#include "core/time_source.h"

namespace tokivu {

// A ringing bell put off for some minutes: it stops, and rings again for the
// same reasons once the time has come.
class AlarmSnooze {
public:
    static constexpr int MinMinutes = 1;
    static constexpr int MaxMinutes = 60;
    static constexpr int DefaultMinutes = 10;

    explicit AlarmSnooze(AlarmBell& bell) : bell_(bell) {}

    // Silences the bell until `minutes` after `now`; false, changing
    // nothing, when it does not ring.
    bool Start(int minutes, const LocalTime& now);
    void Cancel() {
        due_.reset();
        reasons_ = 0;
    }
    // When it rings again, in local seconds since 1970, while snoozed.
    const std::optional<int64_t>& Due() const { return due_; }

    // Called with every tick's time: rings again once the time has come.
    void Check(const LocalTime& now);

private:
    AlarmBell& bell_;
    std::optional<int64_t> due_;
    uint8_t reasons_ = 0;
};

}  // namespace tokivu
