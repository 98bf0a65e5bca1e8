/*
 * Registers the channel commands that set or query the countdown, alarm, chime, snooze and alarm
 * dialog of a Clock. Each handler checks its string arguments, acts on the clock and returns a
 * ChannelReply with text or an error message. Helpers parse "M" or "M:SS" countdowns and describe
 * the alarm, including a snooze's due time reduced to a time of day. Handlers that change the
 * alarm or chime call keepAlarm after the change and before replying. They hold the clock by
 * reference, so it must outlive every call to them.
 */
#include "app/alarm_commands.h"

#include <algorithm>

#include "core/floor_div.h"

namespace tokivu {

namespace {
bool AllDigits(const std::string& text) {
    // Empty text fails. At most five digits keeps stoi far inside int range: 99999 minutes times
    // 60 is about six million.
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

HourMinute TimeOfLocalSeconds(int64_t seconds) {
    // Floor division keeps the time of day in 0..86399 even for negative seconds. For example, -60
    // floors to day -1, so ofDay is 86340, which is 23:59.
    const int64_t ofDay = seconds - FloorDiv<int64_t>(seconds, 86400) * 86400;
    return {static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60)};
}

// What is set, and when a snoozed bell rings again.
std::string AlarmText(const Clock& clock) {
    std::string text = DescribeAlarm(clock.Alarm().Time(), clock.Alarm().Days()) + "\n";
    if (const std::optional<int64_t>& due = clock.Snoozed().Due())
        text += "snoozed: rings again at " + FormatHourMinute(TimeOfLocalSeconds(*due)) + "\n";
    return text;
}

std::string MinutesSeconds(int total) {
    const std::string seconds = std::to_string(total % 60);
    // Pads the seconds to two digits: 125 gives "2:05".
    return std::to_string(total / 60) + ":" + (seconds.size() < 2 ? "0" : "") + seconds;
}

// What a stop or a snooze found ringing.
std::string Ringing(const AlarmBell& bell) {
    const bool countdown = bell.RingsFor(BellReason::Countdown);
    const bool alarm = bell.RingsFor(BellReason::TimeOfDay);
    // Both reasons can ring at once, and each is named.
    return countdown && alarm ? "countdown and alarm" : countdown ? "countdown" : "alarm";
}
}  // namespace

std::string DescribeAlarm(const std::optional<HourMinute>& time, AlarmDays days) {
    if (!time) return "no alarm";
    std::string text = "alarm at " + FormatHourMinute(*time);
    if (days.Repeats()) text += ", " + FormatAlarmDays(days);
    return text;
}

std::optional<int> ParseCountdown(const std::string& text) {
    // Without a colon the whole text is minutes and the seconds are 0. With a colon, the seconds
    // must be exactly two digits. So "5" gives 300 and "1:30" gives 90, while "1:5" and ":30"
    // fail.
    const size_t colon = text.find(':');
    const std::string minutes = text.substr(0, colon);
    const std::string seconds = colon == std::string::npos ? "0" : text.substr(colon + 1);
    if (!AllDigits(minutes) || !AllDigits(seconds)) return std::nullopt;
    if (colon != std::string::npos && seconds.size() != 2) return std::nullopt;
    const int s = std::stoi(seconds);
    if (s > 59) return std::nullopt;
    const int total = std::stoi(minutes) * 60 + s;
    // Zero ("0" or "0:00") fails. "300:00" is exactly the limit and passes, but "300:01" fails.
    if (total < 1 || total > MaxCountdownSeconds) return std::nullopt;
    return total;
}

void RegisterAlarmCommands(ChannelCommands& commands, Clock& clock, std::function<void()> openDialog,
                           std::function<void()> keepAlarm) {
    commands.Register(CountdownCommand, [&clock](const std::vector<std::string>& arguments) {
        // Any argument count other than one is refused like unparsable text.
        const std::optional<int> total = arguments.size() == 1 ? ParseCountdown(arguments[0]) : std::nullopt;
        if (!total) return ChannelReply::Failed("countdown takes M or M:SS, 1 s to 300 min");
        // Within the limit of 18000 seconds, the minutes are at most 300 and fit int16_t, and the
        // seconds fit int8_t.
        clock.Countdown().Arm(static_cast<int16_t>(*total / 60), static_cast<int8_t>(*total % 60));
        return ChannelReply::Done("countdown " + MinutesSeconds(*total) + " set\n");
    });
    commands.Register(ChimeCommand, [&clock, keepAlarm](const std::vector<std::string>& arguments) {
        if (arguments.size() != 1 || (arguments[0] != "on" && arguments[0] != "off"))
            return ChannelReply::Failed("chime takes on or off");
        clock.SetChimeOn(arguments[0] == "on");
        keepAlarm();
        return ChannelReply::Done(clock.ChimeOn() ? "chime on: it sounds at every full hour\n"
                                                  : "chime off\n");
    });
    // keepAlarm is moved into this handler only after the chime handler took its own copy.
    // Registering this one first would leave the chime handler with an empty function.
    commands.Register(AlarmCommand, [&clock, keepAlarm = std::move(keepAlarm)](
                                        const std::vector<std::string>& arguments) {
        if (arguments.size() > 2) return ChannelReply::Failed("alarm takes HH:MM [days], off, or nothing");
        if (arguments.empty()) return ChannelReply::Done(AlarmText(clock));
        // "off" counts only alone; "off" with days falls through to time parsing.
        if (arguments[0] == "off" && arguments.size() == 1) {
            clock.Alarm().Clear();
            // Clearing the alarm also ends a pending snooze, so nothing rings again.
            clock.Snoozed().Cancel();
            keepAlarm();
            return ChannelReply::Done(AlarmText(clock));
        }
        const std::optional<HourMinute> time = ParseHourMinute(arguments[0]);
        if (!time)
            return ChannelReply::Failed("alarm takes HH:MM (24-hour) or off, not '" + arguments[0] + "'");
        const std::optional<AlarmDays> days =
            arguments.size() == 2 ? ParseAlarmDays(arguments[1]) : std::optional(AlarmDays{});
        if (!days)
            return ChannelReply::Failed(
                "repeat takes daily, weekdays, weekends or days such as mon,thu, not '" + arguments[1] + "'");
        clock.Alarm().Set(*time, clock.Time().Now(), *days);
        keepAlarm();
        return ChannelReply::Done(AlarmText(clock));
    });
    commands.Register(StopAlarmCommand, [&clock](const std::vector<std::string>& arguments) {
        if (!arguments.empty()) return ChannelReply::Failed("stop-alarm takes no arguments");
        // A ringing bell is stopped first. Only when nothing rings is a pending snooze cancelled,
        // so one call never does both.
        if (clock.Bell().Ringing()) {
            // Read before StopAlarm changes the bell.
            const std::string what = Ringing(clock.Bell());
            clock.StopAlarm();
            return ChannelReply::Done(what + " stopped\n");
        }
        if (clock.Snoozed().Due()) {
            clock.Snoozed().Cancel();
            return ChannelReply::Done("snooze ended: it does not ring again\n");
        }
        return ChannelReply::Done("nothing was ringing\n");
    });
    commands.Register(SnoozeCommand, [&clock](const std::vector<std::string>& arguments) {
        if (!arguments.empty()) return ChannelReply::Failed("snooze takes no arguments");
        if (!clock.Bell().Ringing()) return ChannelReply::Done("nothing was ringing\n");
        const std::string what = Ringing(clock.Bell());
        clock.Snooze();
        return ChannelReply::Done(what + " snoozed: rings again at " +
                                  FormatHourMinute(TimeOfLocalSeconds(*clock.Snoozed().Due())) + "\n");
    });
    commands.Register(AlarmDialogCommand,
                      [openDialog = std::move(openDialog)](const std::vector<std::string>& arguments) {
                          if (!arguments.empty())
                              return ChannelReply::Failed("alarm-dialog takes no arguments");
                          openDialog();
                          // Success carries no reply text.
                          return ChannelReply::Done();
                      });
}

}  // namespace tokivu
