#pragma once
#include <memory>

#include "core/seeded_random.h"
#include "core/stepping_time.h"
#include "window/clock_window.h"

namespace tokivu {

// A run of the real window that repeats exactly, for the end-to-end tests
// that compare its pixels with the frame tool's frames. Set by environment
// variables meant for tests only:
//   TOKIVU_TEST_TIME=HH:MM:SS[.mmm]  the time of the first tick; it moves on
//                                    80 ms a tick, as in the frame tool
//   TOKIVU_TEST_SEED=N               the random seed (default 1)
//   TOKIVU_TEST_TICKS=N              stop ticking after N ticks and print
//                                    "tokivu: stopped after N ticks"
class ScriptedRun {
public:
    // None unless TOKIVU_TEST_TIME holds a time of day.
    static std::unique_ptr<ScriptedRun> FromEnvironment();

    ScriptedRun(int startMs, unsigned seed, int ticks) : time_(startMs), random_(seed), ticksLeft_(ticks) {}

    WindowSeams Seams() { return {&time_, &random_, nullptr, {}}; }
    // Steps the time after each of the window's ticks and stops at the last.
    void Follow(ClockWindow& window);

private:
    SteppingTime time_;
    SeededRandom random_;
    int ticksLeft_;  // 0: no end
    int ticks_ = 0;
};

}  // namespace tokivu
