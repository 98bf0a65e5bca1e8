#include "core/time_of_day_alarm.h"

#include <gtest/gtest.h>

#include "tests/fakes.h"

namespace tokivu {
namespace {

using test::ClockRig;

TEST(HourMinute, ReadsTwentyFourHourTimesOnly) {
    struct Case {
        const char* Text;
        std::optional<HourMinute> Expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"07:30", HourMinute{7, 30}},
             {"7:30", HourMinute{7, 30}},
             {"00:00", HourMinute{0, 0}},
             {"23:59", HourMinute{23, 59}},
             {"24:00", std::nullopt},
             {"12:60", std::nullopt},
             {"12:5", std::nullopt},
             {"123:45", std::nullopt},
             {"12-30", std::nullopt},
             {" 7:30", std::nullopt},
             {"07:30 ", std::nullopt},
             {"+7:30", std::nullopt},
             {"", std::nullopt},
             {"off", std::nullopt},
         }) {
        EXPECT_EQ(ParseHourMinute(c.Text), c.Expected) << c.Text;
    }
    EXPECT_EQ(FormatHourMinute({7, 5}), "07:05");
}

// A clock ticking at set times of day, counted in local seconds since 1970.
class TimeOfDay : public testing::Test {
protected:
    void At(int64_t day, int hour, int minute, int second = 0) {
        rig.Time.Time = {hour, minute, second, 0, day};
        rig.Core.Tick();
    }
    bool Rang() const { return rig.Sound.Log == std::vector<std::string>{"alarm"}; }
    ClockRig rig;
};

TEST_F(TimeOfDay, RingsAtTheNextSuchTimeThenIsGone) {
    At(100, 22, 0);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    At(100, 23, 59, 59);
    At(101, 7, 29, 59);
    EXPECT_TRUE(rig.Sound.Log.empty());
    At(101, 7, 30, 0);
    EXPECT_TRUE(Rang());
    EXPECT_EQ(rig.Core.Alarm().Time(), std::nullopt);
    rig.Core.StopAlarm();
    At(102, 7, 30, 0);  // not again the next day
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"alarm", "stop", "ticking"}));
}

TEST_F(TimeOfDay, ATimeAlreadyBegunTodayMeansTomorrow) {
    At(100, 7, 30, 20);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    At(100, 7, 31);
    At(101, 7, 29, 59);
    EXPECT_TRUE(rig.Sound.Log.empty());
    At(101, 7, 30);
    EXPECT_TRUE(Rang());
}

TEST_F(TimeOfDay, AClockStoppedPastItsTimeRingsAtTheFirstTickAfter) {
    // Stopped (SIGSTOP, a suspend) at 07:29:50 and woken at 09:00, or days later.
    for (const int64_t wokenOn : {100, 103}) {
        rig.Sound.Log.clear();
        At(100, 7, 0);
        rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
        At(100, 7, 29, 50);
        At(wokenOn, 9, 0);
        EXPECT_TRUE(Rang()) << wokenOn;
        rig.Core.StopAlarm();
    }
}

TEST_F(TimeOfDay, AClockSetBackStillRingsAtItsTime) {
    At(100, 7, 0);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    At(100, 6, 0);  // an hour back: daylight saving ends, or the user set it
    At(100, 7, 29, 59);
    EXPECT_TRUE(rig.Sound.Log.empty());
    At(100, 7, 30);
    EXPECT_TRUE(Rang());
}

TEST_F(TimeOfDay, ClearedItNeverRings) {
    At(100, 7, 0);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    rig.Core.Alarm().Clear();
    At(100, 8, 0);
    EXPECT_TRUE(rig.Sound.Log.empty());
    EXPECT_EQ(rig.Core.Alarm().Time(), std::nullopt);
}

TEST_F(TimeOfDay, ItRingsOverAnOpenPanelAndClosesIt) {
    At(100, 7, 29, 58);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    rig.Core.SetPanelShown(true);
    rig.Time.Time.Second = 59;
    EXPECT_FALSE(rig.Core.Tick());
    rig.Time.Time = {7, 30, 0, 0, 100};
    EXPECT_TRUE(rig.Core.Tick());  // a frame over the panel
    EXPECT_FALSE(rig.Core.PanelShown());
    EXPECT_TRUE(Rang());
}

TEST_F(TimeOfDay, WithTheCountdownOneSoundAndOneStopForBoth) {
    // What rings, as each listener is told it.
    std::vector<std::string> told;
    const AlarmBell& bell = rig.Core.Bell();
    for (int listener = 0; listener < 2; ++listener)
        rig.Core.Bell().OnChange([&, listener](bool ringing) {
            told.push_back(std::to_string(listener) + (ringing ? "" : " silent") +
                           (bell.RingsFor(BellReason::Countdown) ? " countdown" : "") +
                           (bell.RingsFor(BellReason::TimeOfDay) ? " alarm" : ""));
        });
    At(100, 7, 29, 54);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    rig.Core.Countdown().StartFiveSecondTest();
    for (int s = 55; s < 60; ++s) At(100, 7, 29, s);
    At(100, 7, 30, 0);  // both run out on this tick, the countdown first
    At(100, 7, 30, 1);
    EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Ringing);
    EXPECT_TRUE(Rang());
    EXPECT_TRUE(bell.Ringing());
    EXPECT_EQ(rig.Core.Alarm().LastRung(), (HourMinute{7, 30}));
    rig.Core.StopAlarm();
    EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Idle);
    EXPECT_FALSE(bell.Ringing());
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"alarm", "stop", "ticking"}));
    EXPECT_EQ(told, (std::vector<std::string>{"0 countdown", "1 countdown", "0 countdown alarm",
                                              "1 countdown alarm", "0 silent", "1 silent"}));
}

}  // namespace
}  // namespace tokivu
