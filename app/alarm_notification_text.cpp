#include "app/alarm_notification_text.h"

namespace tokivu {

NotificationText DescribeRinging(const RingingReport& report) {
    NotificationText text;
    if (report.Alarm) text.Summary = "Alarm at " + FormatHourMinute(*report.Alarm);
    if (report.Countdown) text.Summary += text.Summary.empty() ? "Countdown over" : ", countdown over";
    text.Body = "It rings until you stop it here or click the clock.";
    if (!report.UnplayablePath.empty())
        text.Body += "\n" + report.UnplayablePath + " could not be played (" + report.UnplayableWhy +
                     "): the built-in alarm rings instead.";
    return text;
}

}  // namespace tokivu
