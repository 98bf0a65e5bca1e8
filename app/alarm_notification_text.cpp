/*
 * Builds the desktop notification texts. For a ringing bell, the summary names the alarm time, a
 * finished countdown, or both, and the body gives the snooze minutes and any sound file that could
 * not be played. A missed alarm gets a fixed pair of texts around its time.
 */
#include "app/alarm_notification_text.h"

namespace tokivu {

NotificationText DescribeRinging(const RingingReport& report) {
    NotificationText text;
    if (report.Alarm) text.Summary = "Alarm at " + FormatHourMinute(*report.Alarm);
    // When both ring, the parts are joined with a comma, such as "Alarm at 07:30, countdown over".
    if (report.Countdown) text.Summary += text.Summary.empty() ? "Countdown over" : ", countdown over";
    text.Body = "It rings until you click the clock or Stop here; Snooze rings again in " +
                std::to_string(report.SnoozeMinutes) + (report.SnoozeMinutes == 1 ? " minute." : " minutes.");
    if (!report.UnplayablePath.empty())
        text.Body += "\n" + report.UnplayablePath + " could not be played (" + report.UnplayableWhy +
                     "): the built-in alarm rings instead.";
    return text;
}

NotificationText DescribeMissed(HourMinute alarm) {
    return {"Missed alarm at " + FormatHourMinute(alarm),
            "The clock was not running at " + FormatHourMinute(alarm) + ", so it did not ring."};
}

}  // namespace tokivu
