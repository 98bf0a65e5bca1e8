// The local time from the UTC time and the time zone's offset, which is looked
// up again within a minute of a change of time zone or of daylight saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/local_clock.h"

namespace tokivu::test {
namespace {

timespec fakeUtc{};
timespec FakeUtc() { return fakeUtc; }

void SetUtc(time_t seconds, long ms = 0) { fakeUtc = {seconds, ms * 1000000}; }
void SetZone(const char* tz) { setenv("TZ", tz, 1); }

// 2026-03-29 00:00:00 UTC, the day central Europe moves to summer time at 01:00 UTC.
constexpr time_t March29 = 1774742400;

::testing::AssertionResult Shows(LocalClock& clock, int h, int m, int s, int ms) {
    const LocalTime t = clock.Now();
    if (t.Hour == h && t.Minute == m && t.Second == s && t.Millisecond == ms)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "shows " << t.Hour << ":" << t.Minute << ":" << t.Second << "." << t.Millisecond;
}

class LocalClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadZone_ = tz != nullptr;
        if (hadZone_) savedZone_ = tz;
    }
    void TearDown() override {
        if (hadZone_)
            setenv("TZ", savedZone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadZone_ = false;
    std::string savedZone_;
};

TEST_F(LocalClockTest, OffsetsEitherSideOfUtcWrapAroundMidnight) {
    struct Case {
        const char* Zone;
        time_t Utc;
        int H, M, S;
    };
    const Case cases[] = {
        {"UTC0", March29 + 3 * 3600 + 25 * 60 + 7, 3, 25, 7},
        {"EST5", March29 + 3 * 3600, 22, 0, 0},         // the day before
        {"JST-9", March29 + 20 * 3600 + 59, 5, 0, 59},  // the day after
        {"<+0530>-5:30", March29 + 23 * 3600 + 45 * 60, 5, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zone);
        SetZone(c.Zone);
        LocalClock clock(FakeUtc);
        SetUtc(c.Utc, 999);
        EXPECT_TRUE(Shows(clock, c.H, c.M, c.S, 999));
    }
}

TEST_F(LocalClockTest, ANewTimeZoneShowsWithinAMinute) {
    SetZone("UTC0");
    LocalClock clock(FakeUtc);
    SetUtc(March29 + 10 * 3600 + 30, 80);
    EXPECT_TRUE(Shows(clock, 10, 0, 30, 80));
    SetZone("JST-9");
    SetUtc(March29 + 10 * 3600 + 60);
    EXPECT_TRUE(Shows(clock, 19, 1, 0, 0));
}

TEST_F(LocalClockTest, DaylightSavingStartsOnTheMinute) {
    SetZone("CET-1CEST,M3.5.0,M10.5.0/3");
    LocalClock clock(FakeUtc);
    SetUtc(March29 + 3600 - 1, 920);
    EXPECT_TRUE(Shows(clock, 1, 59, 59, 920));
    SetUtc(March29 + 3600);
    EXPECT_TRUE(Shows(clock, 3, 0, 0, 0));
}

TEST_F(LocalClockTest, TheSystemClockAgreesWithTheCLibrary) {
    SetZone("EST5");
    LocalClock clock;
    const time_t before = time(nullptr);
    const LocalTime t = clock.Now();
    tm local{};
    localtime_r(&before, &local);
    // Within a second of each other (the seconds may tick over in between).
    const int got = t.Hour * 3600 + t.Minute * 60 + t.Second;
    const int want = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    EXPECT_LE((got - want + 86400) % 86400, 1);
}

}  // namespace
}  // namespace tokivu::test
