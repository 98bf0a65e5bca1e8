#pragma once
#include <string_view>

#include "core/clock_constants.h"
#include "core/time_source.h"

namespace tokivu {

// A time of day that starts where it is told and moves on one tick (80 ms)
// at each Step, like the real clock: frames composed over it are the same
// from run to run.
class SteppingTime final : public TimeSource {
public:
    static constexpr int StepMs = TickMs;

    explicit SteppingTime(int startMs) : ms_(startMs) {}
    LocalTime Now() override;
    void Step() { ms_ += StepMs; }

private:
    int ms_;
};

// "HH:MM:SS" or "HH:MM:SS.mmm" as milliseconds since midnight; false if it is not one.
bool ParseTimeOfDay(std::string_view text, int& ms);

}  // namespace tokivu
