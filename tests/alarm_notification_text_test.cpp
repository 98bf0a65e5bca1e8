#include "app/alarm_notification_text.h"

#include <gtest/gtest.h>

namespace tokivu {
namespace {

TEST(AlarmNotificationText, SaysWhatRingsAndWhyTheUsersSoundDoesNot) {
    const std::string stop = "It rings until you stop it here or click the clock.";
    struct Case {
        RingingReport Report;
        NotificationText Expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{true, std::nullopt, "", ""}, {"Countdown over", stop}},
             {{false, HourMinute{7, 5}, "", ""}, {"Alarm at 07:05", stop}},
             {{true, HourMinute{23, 59}, "", ""}, {"Alarm at 23:59, countdown over", stop}},
             {{true, std::nullopt, "/home/u/.config/tokivu/Tokivu.wav", "it is not PCM or float"},
              {"Countdown over",
               stop + "\n/home/u/.config/tokivu/Tokivu.wav could not be played (it is not PCM or "
                      "float): the built-in alarm rings instead."}},
         }) {
        EXPECT_EQ(DescribeRinging(c.Report), c.Expected) << c.Expected.Summary;
    }
}

}  // namespace
}  // namespace tokivu
