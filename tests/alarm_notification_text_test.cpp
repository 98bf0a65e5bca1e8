/*
 * Checks DescribeRinging's summary and body for a countdown, an alarm, both at once, a one-minute
 * snooze and a user sound that failed to play, and checks DescribeMissed's summary.
 */
#include "app/alarm_notification_text.h"

#include <gtest/gtest.h>

namespace tokivu {
namespace {

TEST(AlarmNotificationText, SaysWhatRingsAndWhyTheUsersSoundDoesNot) {
    const std::string stop =
        "It rings until you click the clock or Stop here; Snooze rings again in 10 minutes.";
    struct Case {
        RingingReport Report;
        NotificationText Expected;
    };
    // Each report holds whether a countdown ended, the alarm time, the snooze minutes, the user
    // sound's path and why it failed to play, with both texts empty when nothing failed.
    for (const Case& c : std::initializer_list<Case>{
             {{true, std::nullopt, 10, "", ""}, {"Countdown over", stop}},
             {{false, HourMinute{7, 5}, 10, "", ""}, {"Alarm at 07:05", stop}},
             {{true, HourMinute{23, 59}, 10, "", ""}, {"Alarm at 23:59, countdown over", stop}},
             {{false, HourMinute{7, 5}, 1, "", ""},
              {"Alarm at 07:05",
               "It rings until you click the clock or Stop here; Snooze rings again in 1 minute."}},
             {{true, std::nullopt, 10, "/home/u/.config/tokivu/Tokivu.wav", "it is not PCM or float"},
              {"Countdown over",
               stop + "\n/home/u/.config/tokivu/Tokivu.wav could not be played (it is not PCM or "
                      "float): the built-in alarm rings instead."}},
         }) {
        // The expected summary labels the case that failed.
        EXPECT_EQ(DescribeRinging(c.Report), c.Expected) << c.Expected.Summary;
    }
    EXPECT_EQ(DescribeMissed({6, 30}).Summary, "Missed alarm at 06:30");
}

}  // namespace
}  // namespace tokivu
