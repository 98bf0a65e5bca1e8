// The countdown: the user's operations, the counting of seconds, the alarm.
#include <gtest/gtest.h>

#include "tests/fakes.h"

namespace tokivu::test {
namespace {

// State holds the three readings the tables compare. The defaulted == compares minutes, seconds
// and phase together.
struct State {
    int16_t Minutes;
    int8_t Seconds;
    CountdownPhase Phase;
    friend bool operator==(const State&, const State&) = default;
};

// Used in gtest failure messages. The phase is printed as its integer.
std::ostream& operator<<(std::ostream& os, const State& c) {
    return os << c.Minutes << ":" << int(c.Seconds) << " phase " << int(c.Phase);
}

State StateOf(const CountdownTimer& timer) { return {timer.Minutes(), timer.Seconds(), timer.Phase()}; }

// A countdown in the given state, with nothing heard yet.
void Prepare(CountdownTimer& timer, RecordingSound& sound, const State& state) {
    // The wall second is arbitrary. Ringing is reached by running from 0:00 and counting the next
    // wall second, 18. Idle needs no setup. The sound log is cleared so each case checks only what
    // its operation makes heard.
    const int wallSecond = 17;
    if (state.Phase == CountdownPhase::Running) timer.RunFrom(state.Minutes, state.Seconds, wallSecond);
    if (state.Phase == CountdownPhase::Ringing) {
        timer.RunFrom(0, 0, wallSecond);
        timer.CountSecond(wallSecond + 1);
    }
    sound.Log.clear();
}

enum class Op { MinusFive, PlusFifteen, FiveSecondTest, CutToSeconds, CutToThreeSeconds };

TEST(CountdownOperations, Table) {
    constexpr auto idle = CountdownPhase::Idle, armed = CountdownPhase::Armed,
                   running = CountdownPhase::Running, ringing = CountdownPhase::Ringing;
    struct Case {
        Op op;
        State before, after;
    };
    // MinusFive drops to the next lower multiple of five minutes with 9 seconds, for example 17:30
    // → 15:09. From 5 minutes or less it goes to idle 0:00. PlusFifteen rises to the next multiple
    // of fifteen, capped at 300, and arms with 9 seconds. CutToSeconds drops the minutes and
    // raises 0–2 seconds to 3. CutToThreeSeconds sets seconds to 3 only when they are above 3.
    // Ringing is left as it is.
    const Case cases[] = {
        {Op::MinusFive, {17, 30, running}, {15, 9, running}},
        {Op::MinusFive, {15, 30, running}, {10, 9, running}},
        {Op::MinusFive, {10, 0, running}, {5, 9, running}},
        {Op::MinusFive, {5, 40, running}, {0, 0, idle}},
        {Op::MinusFive, {3, 40, running}, {0, 0, idle}},
        {Op::MinusFive, {0, 0, idle}, {0, 0, idle}},
        {Op::PlusFifteen, {0, 0, idle}, {15, 9, armed}},
        {Op::PlusFifteen, {14, 2, running}, {15, 9, armed}},
        {Op::PlusFifteen, {15, 2, running}, {30, 9, armed}},
        {Op::PlusFifteen, {29, 2, running}, {30, 9, armed}},
        {Op::PlusFifteen, {299, 2, running}, {300, 9, armed}},
        {Op::PlusFifteen, {300, 2, running}, {300, 9, armed}},
        {Op::FiveSecondTest, {120, 0, running}, {0, 5, armed}},
        {Op::CutToSeconds, {12, 45, running}, {0, 45, running}},
        {Op::CutToSeconds, {12, 2, running}, {0, 3, running}},
        {Op::CutToSeconds, {0, 30, running}, {0, 30, running}},
        {Op::CutToSeconds, {0, 0, ringing}, {0, 0, ringing}},
        {Op::CutToThreeSeconds, {12, 45, running}, {12, 3, running}},
        {Op::CutToThreeSeconds, {12, 3, running}, {12, 3, running}},
        {Op::CutToThreeSeconds, {0, 2, running}, {0, 2, running}},
    };
    // A fresh sound, bell and timer for each case keeps state from leaking between rows. The
    // ASSERT confirms that Prepare really reached the before state.
    for (const Case& c : cases) {
        RecordingSound sound;
        AlarmBell bell(sound);
        CountdownTimer timer(bell);
        Prepare(timer, sound, c.before);
        ASSERT_EQ(StateOf(timer), c.before);
        switch (c.op) {
        case Op::MinusFive: timer.MinusFiveMinutes(); break;
        case Op::PlusFifteen: timer.PlusFifteenMinutes(); break;
        case Op::FiveSecondTest: timer.StartFiveSecondTest(); break;
        case Op::CutToSeconds: timer.CutToSeconds(); break;
        case Op::CutToThreeSeconds: timer.CutToThreeSeconds(); break;
        }
        EXPECT_EQ(StateOf(timer), c.after) << "op " << int(c.op) << " from " << c.before;
        // No operation in the table makes any sound.
        EXPECT_TRUE(sound.Log.empty());
    }
}

class CountdownTicks : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Core.Start();
        // The wall clock starts at 10:00:30 after Start, so that ticks can change its second.
        rig.Time.Time = {10, 0, 30, 0};
    }
    // Draws ticks of 80 ms until the wall clock has changed its second n times.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            // The second wraps from 59 to 0. Twelve ticks are drawn for each change.
            rig.Time.Time.Second = (rig.Time.Time.Second + 1) % 60;
            for (int t = 0; t < 12; ++t) rig.Core.Tick();
        }
    }
    // The countdown read-out is the last text drawn on the canvas, in the form -MMM:SS.
    std::string TopText() const { return rig.Canvas.Texts.back().Text; }
    ClockRig rig;
};

TEST_F(CountdownTicks, FirstFrameAfterAnOperationAlreadyCountsOneSecond) {
    rig.Core.Countdown().PlusFifteenMinutes();
    rig.Core.Tick();
    // PlusFifteen gives 15:09, and the first tick counts a second at once even though the wall
    // second has not changed. The five-second test does the same, going from 0:05 to 0:04.
    EXPECT_EQ(TopText(), "-015:08");
    rig.Core.Countdown().StartFiveSecondTest();
    rig.Core.Tick();
    EXPECT_EQ(TopText(), "-000:04");
    rig.Core.Tick();  // same second: nothing counted
    EXPECT_EQ(TopText(), "-000:04");
}

TEST_F(CountdownTicks, AlarmStartsAtTheChangeOfSecondNumberMTimesSixtyPlusS) {
    struct Case {
        void (CountdownTimer::*op)();
        int changes;
    };
    // Each case calls its operation through a member pointer. For the five-second test, the first
    // tick gives 0:04, four more changes reach 0:00 while still running and silent, and the fifth
    // change rings.
    for (const Case c : {Case{&CountdownTimer::StartFiveSecondTest, 5},
                         Case{&CountdownTimer::PlusFifteenMinutes, 15 * 60 + 9}}) {
        // This clears the previous case's ringing and its sound log before the next operation.
        rig.Core.Countdown().StopAlarm();
        rig.Sound.Log.clear();
        (rig.Core.Countdown().*c.op)();
        rig.Core.Tick();  // the first tick after the operation counts at once
        Seconds(c.changes - 1);
        EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Running);
        EXPECT_EQ(TopText(), "-000:00");
        EXPECT_TRUE(rig.Sound.Log.empty());
        Seconds(1);
        EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Ringing);
        EXPECT_EQ(rig.Sound.Log, std::vector<std::string>{"alarm"});
        EXPECT_EQ(TopText(), "-000:00");
        // While ringing, later seconds count nothing and the alarm is not started again.
        Seconds(3);  // ringing counts nothing
        EXPECT_EQ(rig.Sound.Log.size(), 1u);
    }
}

TEST_F(CountdownTicks, RingsWithTheReadOutsOffAndStopsOnlyWhenRinging) {
    rig.Core.Dial().SetShowReadouts(false);
    // StopAlarm while idle makes no sound. With the read-outs hidden the alarm still rings, and
    // stopping it goes to idle and logs stop and then ticking.
    rig.Core.Countdown().StopAlarm();
    EXPECT_TRUE(rig.Sound.Log.empty());
    rig.Core.Countdown().StartFiveSecondTest();
    rig.Core.Tick();
    Seconds(5);
    EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Ringing);
    rig.Core.Countdown().StopAlarm();
    EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Idle);
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"alarm", "stop", "ticking"}));
}

TEST_F(CountdownTicks, NoSecondIsCountedWithoutADrawnTick) {
    rig.Core.Countdown().PlusFifteenMinutes();
    rig.Core.Tick();  // 15:08
    rig.Core.SetPanelShown(true);
    // With the panel shown, 50 second changes leave 8 seconds. The first drawn tick after hiding
    // the panel counts only one.
    for (int s = 0; s < 50; ++s) {
        rig.Time.Time.Second = (rig.Time.Time.Second + 1) % 60;
        rig.Core.Tick();
    }
    EXPECT_EQ(rig.Core.Countdown().Seconds(), 8);
    rig.Core.SetPanelShown(false);
    rig.Core.Tick();
    EXPECT_EQ(rig.Core.Countdown().Seconds(), 7);  // at most one for the whole pause
}

TEST_F(CountdownTicks, DownOnARunningCountdownDoesNotArmIt) {
    rig.Core.Countdown().PlusFifteenMinutes();
    rig.Core.Countdown().PlusFifteenMinutes();  // 30:09
    rig.Core.Tick();                            // 30:08
    // MinusFive leaves a running countdown unarmed, unlike PlusFifteen. The next tick, in the same
    // wall second, counts nothing, and only the following change counts down to 25:08.
    rig.Core.Countdown().MinusFiveMinutes();
    rig.Core.Tick();  // same wall-clock second: 25:09 stays
    EXPECT_EQ(TopText(), "-025:09");
    Seconds(1);
    EXPECT_EQ(TopText(), "-025:08");
}

}  // namespace
}  // namespace tokivu::test
