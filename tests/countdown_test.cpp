// The countdown: the user's operations, the counting of seconds, the alarm.
#include <gtest/gtest.h>

#include "tests/fakes.h"

namespace tokivu::test {
namespace {

struct Countdown {
    int16_t Minutes;
    int8_t Seconds;
    int8_t Last;
    friend bool operator==(const Countdown&, const Countdown&) = default;
};

std::ostream& operator<<(std::ostream& os, const Countdown& c) {
    return os << c.Minutes << ":" << int(c.Seconds) << " last " << int(c.Last);
}

enum class Op { Down, Up, Test, SkipMinutes, SkipSeconds };

TEST(CountdownOperations, Table) {
    const int8_t running = 17;
    struct Case {
        Op op;
        Countdown before, after;
    };
    const Case cases[] = {
        {Op::Down, {17, 30, running}, {15, 9, running}},
        {Op::Down, {15, 30, running}, {10, 9, running}},
        {Op::Down, {10, 0, running}, {5, 9, running}},
        {Op::Down, {5, 40, running}, {0, 0, -1}},
        {Op::Down, {3, 40, running}, {0, 0, -1}},
        {Op::Down, {0, 0, -1}, {0, 0, -1}},
        {Op::Up, {0, 0, -1}, {15, 9, 60}},
        {Op::Up, {14, 2, running}, {15, 9, 60}},
        {Op::Up, {15, 2, running}, {30, 9, 60}},
        {Op::Up, {29, 2, running}, {30, 9, 60}},
        {Op::Up, {299, 2, running}, {300, 9, 60}},
        {Op::Up, {300, 2, running}, {300, 9, 60}},
        {Op::Test, {120, 0, running}, {0, 5, 60}},
        {Op::SkipMinutes, {12, 45, running}, {0, 45, running}},
        {Op::SkipMinutes, {12, 2, running}, {0, 3, running}},
        {Op::SkipMinutes, {0, 30, running}, {0, 30, running}},
        {Op::SkipMinutes, {0, 0, -2}, {0, 0, -2}},
        {Op::SkipSeconds, {12, 45, running}, {12, 3, running}},
        {Op::SkipSeconds, {12, 3, running}, {12, 3, running}},
        {Op::SkipSeconds, {0, 2, running}, {0, 2, running}},
    };
    for (const Case& c : cases) {
        ClockRig rig;
        rig.State.TimerMinutes = c.before.Minutes;
        rig.State.TimerSeconds = c.before.Seconds;
        rig.State.LastSecond = c.before.Last;
        switch (c.op) {
        case Op::Down: rig.Core.CountdownDown(); break;
        case Op::Up: rig.Core.CountdownUp(); break;
        case Op::Test: rig.Core.CountdownTest(); break;
        case Op::SkipMinutes: rig.Core.CountdownSkipMinutes(); break;
        case Op::SkipSeconds: rig.Core.CountdownSkipSeconds(); break;
        }
        const Countdown after{rig.State.TimerMinutes, rig.State.TimerSeconds, rig.State.LastSecond};
        EXPECT_EQ(after, c.after) << "op " << int(c.op) << " from " << c.before;
        EXPECT_TRUE(rig.Sound.Log.empty());
    }
}

class CountdownTicks : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Core.StartScenes();
        rig.Time.Time = {10, 0, 30, 0};
    }
    // Draws ticks of 80 ms until the wall clock has changed its second n times.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            rig.Time.Time.Second = (rig.Time.Time.Second + 1) % 60;
            for (int t = 0; t < 12; ++t) rig.Core.Timer1Timer();
        }
    }
    std::string TopText() const { return rig.Canvas.Texts.back().Text; }
    ClockRig rig;
};

TEST_F(CountdownTicks, FirstFrameAfterAnOperationAlreadyCountsOneSecond) {
    rig.Core.CountdownUp();
    rig.Core.Timer1Timer();
    EXPECT_EQ(TopText(), "-015:08");
    rig.Core.CountdownTest();
    rig.Core.Timer1Timer();
    EXPECT_EQ(TopText(), "-000:04");
    rig.Core.Timer1Timer();  // same second: nothing counted
    EXPECT_EQ(TopText(), "-000:04");
}

TEST_F(CountdownTicks, AlarmStartsAtTheChangeOfSecondNumberMTimesSixtyPlusS) {
    struct Case {
        void (Clock::*op)();
        int changes;
    };
    for (const Case c : {Case{&Clock::CountdownTest, 5}, Case{&Clock::CountdownUp, 15 * 60 + 9}}) {
        rig.State.LastSecond = -1;
        rig.Sound.Log.clear();
        (rig.Core.*c.op)();
        rig.Core.Timer1Timer();  // the first tick after the operation counts at once
        Seconds(c.changes - 1);
        EXPECT_GE(rig.State.LastSecond, 0);
        EXPECT_EQ(TopText(), "-000:00");
        EXPECT_TRUE(rig.Sound.Log.empty());
        Seconds(1);
        EXPECT_EQ(rig.State.LastSecond, -2);
        EXPECT_EQ(rig.Sound.Log, std::vector<std::string>{"alarm"});
        EXPECT_EQ(TopText(), "-000:00");
        Seconds(3);  // ringing counts nothing
        EXPECT_EQ(rig.Sound.Log.size(), 1u);
    }
}

TEST_F(CountdownTicks, RingsWithTheReadOutsOffAndStopsOnlyWhenRinging) {
    rig.State.DigMode = false;
    rig.Core.StopAlarm();
    EXPECT_TRUE(rig.Sound.Log.empty());
    rig.Core.CountdownTest();
    rig.Core.Timer1Timer();
    Seconds(5);
    EXPECT_EQ(rig.State.LastSecond, -2);
    rig.Core.StopAlarm();
    EXPECT_EQ(rig.State.LastSecond, -1);
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"alarm", "stop", "ticking"}));
}

TEST_F(CountdownTicks, NoSecondIsCountedWithoutADrawnTick) {
    rig.Core.CountdownUp();
    rig.Core.Timer1Timer();  // 15:08
    rig.State.PanelShown = true;
    for (int s = 0; s < 50; ++s) {
        rig.Time.Time.Second = (rig.Time.Time.Second + 1) % 60;
        rig.Core.Timer1Timer();
    }
    EXPECT_EQ(rig.State.TimerSeconds, 8);
    rig.State.PanelShown = false;
    rig.Core.Timer1Timer();
    EXPECT_EQ(rig.State.TimerSeconds, 7);  // at most one for the whole pause
}

TEST_F(CountdownTicks, DownOnARunningCountdownDoesNotArmIt) {
    rig.Core.CountdownUp();
    rig.Core.CountdownUp();  // 30:09
    rig.Core.Timer1Timer();  // 30:08
    rig.Core.CountdownDown();
    rig.Core.Timer1Timer();  // same wall-clock second: 25:09 stays
    EXPECT_EQ(TopText(), "-025:09");
    Seconds(1);
    EXPECT_EQ(TopText(), "-025:08");
}

}  // namespace
}  // namespace tokivu::test
