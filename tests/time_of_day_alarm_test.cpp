/*
 * Checks the parsers and formatters for calendar days, alarm days and hour-minute times against
 * tables of cases, then drives the clock core through a ClockRig whose time is set by hand before
 * each Tick. Each fixture test moves the fake local time forward, or back, and then reads three
 * things: what the fake sound logged, what the bell tells its listeners, and what the alarm,
 * countdown and snooze report. Order matters throughout, because Set and Restore take the current
 * time as "now" when they pick the next due day.
 */
#include "core/time_of_day_alarm.h"

#include <gtest/gtest.h>

#include "core/calendar_day.h"
#include "tests/fakes.h"

namespace tokivu {
namespace {

using test::ClockRig;

// Weekdays count from Monday as 0. Day 0, 1 January 1970, was a Thursday and gives 3; day -1 gives
// 2.
TEST(CalendarDay, DatesAndWeekdaysOfLocalDays) {
    struct Case {
        int64_t Day;
        const char* Date;
        int Weekday;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, "1970-01-01", 3},
             {100, "1970-04-11", 5},
             {11016, "2000-02-29", 1},
             {20805, "2026-12-18", 4},
             {-1, "1969-12-31", 2},
         }) {
        EXPECT_EQ(FormatCalendarDay(c.Day), c.Date);
        EXPECT_EQ(WeekdayOf(c.Day), c.Weekday) << c.Date;
        // Only days from 0 on are parsed back, because the parser refuses dates before 1970, as
        // the bad list shows.
        if (c.Day >= 0) EXPECT_EQ(ParseCalendarDay(c.Date), c.Day);
    }
    // Refused: 29 February outside a leap year, months 13 and 0, a one-digit month, a date before
    // 1970, trailing text, a non-ASCII digit and the empty string.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-05", "1969-12-31",
                            "2026-12-18x", "２026-12-18", ""})
        EXPECT_EQ(ParseCalendarDay(bad), std::nullopt) << bad;
}

// Monday is bit 0 and Sunday bit 6, so weekdays is 0x1F and weekends 0x60. Reading ignores case
// and repeated days. Writing uses the shortest form and lists single days from Monday on, so
// sun,MON comes back as mon,sun.
TEST(AlarmDays, ReadAsTypedAndWrittenShortest) {
    struct Case {
        const char* Text;
        std::optional<uint8_t> Mask;
        const char* Written;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"daily", 0x7F, "daily"},
             {"Weekdays", 0x1F, "weekdays"},
             {"weekends", 0x60, "weekends"},
             {"mon,tue,wed,thu,fri", 0x1F, "weekdays"},
             {"sun,MON", 0x41, "mon,sun"},
             {"mon,mon", 0x01, "mon"},
             {"", std::nullopt, ""},
             {"mon,", std::nullopt, ""},
             {"monday", std::nullopt, ""},
             {"mon tue", std::nullopt, ""},
             {"once", std::nullopt, ""},
         }) {
        const std::optional<AlarmDays> days = ParseAlarmDays(c.Text);
        // Only the mask is compared, so a refused text must give nullopt and an accepted one its
        // exact bits.
        EXPECT_EQ(days ? std::optional(days->Mask) : std::nullopt, c.Mask) << c.Text;
        if (days) EXPECT_EQ(FormatAlarmDays(*days), c.Written) << c.Text;
    }
}

// The hour takes one or two digits and the minute exactly two. Surrounding spaces, a sign, another
// separator or a value past 23:59 are refused.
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
    // Formatting pads both fields to two digits.
    EXPECT_EQ(FormatHourMinute({7, 5}), "07:05");
}

// A clock ticking at set times of day, counted in local seconds since 1970.
class TimeOfDay : public testing::Test {
protected:
    // Milliseconds are always 0 here, and each call ticks exactly once, so the core sees only the
    // times a test names.
    void At(int64_t day, int hour, int minute, int second = 0) {
        rig.Time.Time = {hour, minute, second, 0, day};
        rig.Core.Tick();
    }
    // True only when the sole sound logged is the alarm; a stop, a chime or a second alarm makes
    // it false.
    bool Rang() const { return rig.Sound.Log == std::vector<std::string>{"alarm"}; }
    ClockRig rig;
};

TEST_F(TimeOfDay, RingsAtTheNextSuchTimeThenIsGone) {
    At(100, 22, 0);
    // Set is given the current time so it can pick the next 07:30 after it; from 22:00 on day 100
    // that is day 101.
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    At(100, 23, 59, 59);
    At(101, 7, 29, 59);
    EXPECT_TRUE(rig.Sound.Log.empty());
    // The exact second 07:30:00 rings and the second before does not. A one-time alarm clears its
    // time at once, while it is still ringing.
    At(101, 7, 30, 0);
    EXPECT_TRUE(Rang());
    EXPECT_EQ(rig.Core.Alarm().Time(), std::nullopt);
    rig.Core.StopAlarm();
    At(102, 7, 30, 0);  // not again the next day
    // Stopping logs stop then ticking, and no second alarm follows on day 102.
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"alarm", "stop", "ticking"}));
}

TEST_F(TimeOfDay, ATimeAlreadyBegunTodayMeansTomorrow) {
    At(100, 7, 30, 20);
    // The 07:30 minute is already under way at 07:30:20, so the alarm moves to day 101 and 07:31
    // on day 100 stays quiet.
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    At(100, 7, 31);
    At(101, 7, 29, 59);
    EXPECT_TRUE(rig.Sound.Log.empty());
    At(101, 7, 30);
    EXPECT_TRUE(Rang());
}

TEST_F(TimeOfDay, LateRingsWithinHalfAnHourAndIsMissedAfter) {
    // Stopped (SIGSTOP, a suspend) or not running at 07:30, and ticking again
    // this much later: rings at once, or only says it was missed.
    struct Case {
        int64_t Day;
        int Hour, Minute, Second;
        bool Rings;
    };
    // The half-hour limit is inclusive: 08:00:00 still rings and 08:00:01 is missed. Three days
    // late is missed too.
    for (const Case& c : std::initializer_list<Case>{
             {100, 7, 30, 10, true},
             {100, 8, 0, 0, true},
             {100, 8, 0, 1, false},
             {100, 9, 30, 0, false},
             {103, 7, 30, 5, false},
         }) {
        SCOPED_TRACE(std::to_string(c.Hour) + ":" + std::to_string(c.Minute) + ":" +
                     std::to_string(c.Second));
        rig.Sound.Log.clear();
        std::vector<HourMinute> missed;
        // The rig and its alarm are kept across passes, with only the sound log cleared, and a
        // listener is added on each pass.
        rig.Core.Alarm().OnMissed([&](HourMinute time) { missed.push_back(time); });
        At(100, 7, 0);
        rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
        At(100, 7, 29, 50);
        At(c.Day, c.Hour, c.Minute, c.Second);
        EXPECT_EQ(Rang(), c.Rings);
        EXPECT_EQ(missed,
                  c.Rings ? std::vector<HourMinute>() : std::vector<HourMinute>(1, HourMinute{7, 30}));
        EXPECT_EQ(rig.Core.Alarm().Time(), std::nullopt);  // gone either way
        // The next day's 07:30 neither rings nor reports again, because a one-time alarm is gone
        // once it has rung or been missed.
        At(c.Day + 1, 7, 30);
        EXPECT_EQ(missed.size(), c.Rings ? 0u : 1u);  // and told once
        rig.Core.StopAlarm();
    }
}

TEST_F(TimeOfDay, AKeptDeadlineIsRungOrMissedAtTheFirstTick) {
    // Kept as due on day 100 at 07:30; the clock starts at these times.
    struct Case {
        int64_t Day;
        int Hour, Minute;
        const char* Expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {100, 7, 0, "waits"},
             {100, 7, 31, "rings"},
             {100, 9, 30, "missed"},
             {99, 23, 0, "waits"},
             {90, 7, 0, "waits"},  // a day more than a week ahead: the next 07:30
         }) {
        SCOPED_TRACE(c.Expected);
        test::ClockRig start;
        bool missed = false;
        start.Core.Alarm().OnMissed([&](HourMinute) { missed = true; });
        start.Time.Time = {c.Hour, c.Minute, 0, 0, c.Day};
        // Restore receives the time, no days (a one-time alarm) and the kept due day 100; the
        // outcome is read from the first tick alone.
        start.Core.Alarm().Restore({7, 30}, {}, 100, start.Time.Time);
        start.Core.Tick();
        // Missed is checked first, because a missed alarm logs no sound and would otherwise read
        // as waits.
        const std::string result = missed ? "missed" : start.Sound.Log.empty() ? "waits" : "rings";
        EXPECT_EQ(result, c.Expected);
        // A waiting alarm keeps day 100 unless that day is more than a week ahead. From day 90 it
        // moves to the next 07:30, which at 07:00 is day 90 itself.
        if (std::string(c.Expected) == "waits")
            EXPECT_EQ(start.Core.Alarm().DueDay(), c.Day == 90 ? 90 : 100);
    }
}

TEST_F(TimeOfDay, ARepeatingAlarmStaysSetForItsNextDay) {
    // Day 100 is Saturday 11 April 1970.
    struct Case {
        const char* Days;
        std::vector<int64_t> RingsOn;  // of days 100 to 109
    };
    for (const Case& c : std::initializer_list<Case>{
             {"daily", {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
             {"weekdays", {102, 103, 104, 105, 106, 109}},
             {"weekends", {100, 101, 107, 108}},
             {"mon,fri", {102, 106, 109}},
         }) {
        SCOPED_TRACE(c.Days);
        test::ClockRig day;
        day.Time.Time = {6, 0, 0, 0, 100};
        day.Core.Tick();
        // The days are set on day 100 at 06:00, so the first due day is the first listed day from
        // day 100 on.
        day.Core.Alarm().Set({7, 30}, day.Time.Time, *ParseAlarmDays(c.Days));
        std::vector<int64_t> rang;
        for (int64_t d = 100; d < 110; ++d) {
            day.Sound.Log.clear();
            // Three ticks around 07:30 each day; any sound logged marks the day as rung. StopAlarm
            // runs every day, ringing or not.
            for (const auto& [h, m] : {std::pair{7, 29}, std::pair{7, 30}, std::pair{7, 31}}) {
                day.Time.Time = {h, m, 0, 0, d};
                day.Core.Tick();
            }
            if (!day.Sound.Log.empty()) rang.push_back(d);
            day.Core.StopAlarm();
        }
        EXPECT_EQ(rang, c.RingsOn);
        // Unlike a one-time alarm, a repeating alarm keeps its time after every ring.
        EXPECT_EQ(day.Core.Alarm().Time(), (HourMinute{7, 30}));
    }
}

TEST_F(TimeOfDay, AMissedRepeatingAlarmWaitsForItsNextDay) {
    bool missed = false;
    rig.Core.Alarm().OnMissed([&](HourMinute) { missed = true; });
    At(100, 6, 0);
    // The tick at 09:00 reports a miss without sound. It is also more than half an hour past
    // today's 07:30, so the due day moves on to 101.
    rig.Core.Alarm().Restore({7, 30}, {AlarmDays::Daily}, 97, rig.Time.Time);  // three days off
    At(100, 9, 0);
    EXPECT_TRUE(missed);
    EXPECT_TRUE(rig.Sound.Log.empty());
    EXPECT_EQ(rig.Core.Alarm().DueDay(), 101);
}

TEST_F(TimeOfDay, AClockSetBackStillRingsAtItsTime) {
    At(100, 7, 0);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    At(100, 6, 0);  // an hour back: daylight saving ends, or the user set it
    At(100, 7, 29, 59);
    // Going back does not mark 07:30 as passed or move it to another day; it still rings at
    // 07:30:00 on day 100.
    EXPECT_TRUE(rig.Sound.Log.empty());
    At(100, 7, 30);
    EXPECT_TRUE(Rang());
}

TEST_F(TimeOfDay, ClearedItNeverRings) {
    At(100, 7, 0);
    rig.Core.Alarm().Set({7, 30}, rig.Time.Time);
    // Clear leaves Time() empty, so 08:00 passes silently.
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
    // With the panel shown, a tick that rings nothing returns false; the ringing tick returns true
    // and hides the panel.
    EXPECT_FALSE(rig.Core.Tick());
    rig.Time.Time = {7, 30, 0, 0, 100};
    EXPECT_TRUE(rig.Core.Tick());  // a frame over the panel
    EXPECT_FALSE(rig.Core.PanelShown());
    EXPECT_TRUE(Rang());
}

TEST_F(TimeOfDay, WithTheCountdownOneSoundAndOneStopForBoth) {
    // What rings, as each listener is told it.
    std::vector<std::string> told;
    // Both listeners read the bell's reasons at the moment they are told, so each message shows
    // what rings after that change.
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
    // One StopAlarm silences both reasons and returns the countdown to Idle.
    rig.Core.StopAlarm();
    EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Idle);
    EXPECT_FALSE(bell.Ringing());
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"alarm", "stop", "ticking"}));
    // Each change reaches the listeners in the order they were added: the countdown alone, then
    // with the alarm, then silence. Meanwhile the sound log holds a single alarm.
    EXPECT_EQ(told, (std::vector<std::string>{"0 countdown", "1 countdown", "0 countdown alarm",
                                              "1 countdown alarm", "0 silent", "1 silent"}));
}

TEST_F(TimeOfDay, ASnoozedBellRingsAgainForTheSameReasonsAfterItsMinutes) {
    struct Case {
        bool Countdown, Alarm;
    };
    // A fresh rig for each pass, so its log and state start empty.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        test::ClockRig day;
        const AlarmBell& bell = day.Core.Bell();
        day.Core.SetSnoozeMinutes(1);
        day.Time.Time = {7, 29, 54, 0, 100};
        day.Core.Tick();
        if (c.Alarm) day.Core.Alarm().Set({7, 30}, day.Time.Time);
        if (c.Countdown) day.Core.Countdown().StartFiveSecondTest();
        for (int second = 55; second <= 60; ++second) {
            // At second 60 the minute carries: 29 + 60 / 60 is 30 and 60 % 60 is 0, giving
            // 07:30:00, the tick on which the alarm and the countdown run out.
            day.Time.Time = {7, 29 + second / 60, second % 60, 0, 100};
            day.Core.Tick();
        }
        ASSERT_TRUE(bell.Ringing());
        EXPECT_FALSE(day.Core.Alarm().Time());  // a one-time alarm is gone once it rang...
        // Snooze returns true only when something rings. It stops the bell, idles the countdown
        // and sets a due time one snooze minute after 07:30:00.
        ASSERT_TRUE(day.Core.Snooze());
        EXPECT_FALSE(bell.Ringing());
        EXPECT_EQ(day.Core.Countdown().Phase(), CountdownPhase::Idle);
        EXPECT_EQ(day.Core.Snoozed().Due(), LocalSeconds({7, 31, 0, 0, 100}));
        day.Time.Time = {7, 30, 59, 0, 100};
        // One second early, at 07:30:59, the bell is still silent.
        day.Core.Tick();
        EXPECT_FALSE(bell.Ringing());
        day.Time.Time = {7, 31, 0, 0, 100};
        day.Core.Tick();  // ...and still rings again
        EXPECT_EQ(bell.RingsFor(BellReason::Countdown), c.Countdown);
        EXPECT_EQ(bell.RingsFor(BellReason::TimeOfDay), c.Alarm);
        // The due time is cleared once the snooze rings, and the log shows a second alarm after
        // stop and ticking.
        EXPECT_FALSE(day.Core.Snoozed().Due());
        EXPECT_EQ(day.Sound.Log, (std::vector<std::string>{"alarm", "stop", "ticking", "alarm"}));
    }
    // Nothing ringing: nothing to snooze.
    EXPECT_FALSE(rig.Core.Snooze());
    EXPECT_FALSE(rig.Core.Snoozed().Due());
}

TEST_F(TimeOfDay, TheReadoutOfWhatRingsBlinks) {
    rig.Core.Dial().SetOutlined(false);  // each text once, without its edge
    rig.Core.Countdown().StartFiveSecondTest();
    for (int second = 1; second <= 6; ++second) At(100, 7, 0, second);
    ASSERT_TRUE(rig.Core.Bell().RingsFor(BellReason::Countdown));
    // Draws one frame at 07:00:07 with the given milliseconds and returns the drawn texts in
    // order.
    const auto textsAt = [&](int millisecond) {
        rig.Canvas.Texts.clear();
        rig.Time.Time = {7, 0, 7, millisecond, 100};
        rig.Core.Tick();
        std::vector<std::string> texts;
        for (const auto& text : rig.Canvas.Texts) texts.push_back(text.Text);
        return texts;
    };
    // At 100 ms both readouts show; at 600 ms the ringing countdown's readout is hidden while the
    // clock's stays.
    EXPECT_EQ(textsAt(100), (std::vector<std::string>{"07:00:07", "-000:00"}));
    EXPECT_EQ(textsAt(600), (std::vector<std::string>{"07:00:07"}));
    rig.Core.StopAlarm();
    // Once stopped, the countdown readout shows at 600 ms as well.
    EXPECT_EQ(textsAt(600), (std::vector<std::string>{"07:00:07", "-000:00"}));
    rig.Core.Alarm().Set({7, 1}, rig.Time.Time);
    At(100, 7, 1, 0);
    // While the alarm rings, it is the clock readout that disappears at 600 ms.
    EXPECT_EQ(textsAt(600), (std::vector<std::string>{"-000:00"}));
}

TEST_F(TimeOfDay, TheChimeSoundsAsAFullHourBeginsThenTheTickingComesBack) {
    rig.Core.SetChimeOn(true);
    At(100, 11, 0, 0);  // the first tick does not know the hour began
    At(100, 11, 59, 59);
    EXPECT_TRUE(rig.Sound.Log.empty());
    At(100, 12, 0, 0);
    // A second tick within the same second does not chime twice.
    At(100, 12, 0, 0);
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"chime 12"}));
    // 400 ms are five ticks: the sixth brings the ticking back.
    for (int tick = 0; tick < 5; ++tick) At(100, 12, 0, 1);
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"chime 12", "ticking"}));

    // Not while the alarm rings, nor once it is off.
    rig.Sound.Log.clear();
    rig.Core.Alarm().Set({13, 0}, rig.Time.Time);
    At(100, 12, 59, 59);
    At(100, 13, 0, 0);
    // The alarm that starts at 13:00 sounds instead of the 13 o'clock chime.
    EXPECT_EQ(rig.Sound.Log, (std::vector<std::string>{"alarm"}));
    rig.Core.StopAlarm();
    rig.Core.SetChimeOn(false);
    rig.Sound.Log.clear();
    At(100, 13, 59, 59);
    At(100, 14, 0, 0);
    // With the chime off, 14:00 passes with nothing logged.
    EXPECT_TRUE(rig.Sound.Log.empty());
}

}  // namespace
}  // namespace tokivu
