#include "app/alarm_commands.h"

#include <algorithm>

namespace tokivu {

namespace {
bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string AlarmText(const Clock& clock) {
    const auto& time = clock.Alarm().Time();
    return time ? "alarm at " + FormatHourMinute(*time) + "\n" : "no alarm\n";
}
}  // namespace

std::optional<int> ParseCountdown(const std::string& text) {
    const size_t colon = text.find(':');
    const std::string minutes = text.substr(0, colon);
    const std::string seconds = colon == std::string::npos ? "0" : text.substr(colon + 1);
    if (!AllDigits(minutes) || !AllDigits(seconds)) return std::nullopt;
    if (colon != std::string::npos && seconds.size() != 2) return std::nullopt;
    const int s = std::stoi(seconds);
    if (s > 59) return std::nullopt;
    const int total = std::stoi(minutes) * 60 + s;
    if (total < 1 || total > MaxCountdownSeconds) return std::nullopt;
    return total;
}

void RegisterAlarmCommands(ChannelCommands& commands, Clock& clock, std::function<void()> openDialog,
                           std::function<void()> keepAlarm) {
    commands.Register(CountdownCommand, [&clock](const std::vector<std::string>& arguments) {
        const std::optional<int> total = arguments.size() == 1 ? ParseCountdown(arguments[0]) : std::nullopt;
        if (!total) return ChannelReply::Failed("countdown takes M or M:SS, 1 s to 300 min");
        clock.Countdown().Arm(static_cast<int16_t>(*total / 60), static_cast<int8_t>(*total % 60));
        return ChannelReply::Done();
    });
    commands.Register(
        AlarmCommand, [&clock, keepAlarm = std::move(keepAlarm)](const std::vector<std::string>& arguments) {
            if (arguments.size() > 1) return ChannelReply::Failed("alarm takes HH:MM, off, or nothing");
            if (arguments.empty()) return ChannelReply::Done(AlarmText(clock));
            if (arguments[0] == "off") {
                clock.Alarm().Clear();
                keepAlarm();
                return ChannelReply::Done(AlarmText(clock));
            }
            const std::optional<HourMinute> time = ParseHourMinute(arguments[0]);
            if (!time)
                return ChannelReply::Failed("alarm takes HH:MM (24-hour) or off, not '" + arguments[0] + "'");
            clock.Alarm().Set(*time, clock.Time().Now());
            keepAlarm();
            return ChannelReply::Done(AlarmText(clock));
        });
    commands.Register(StopAlarmCommand, [&clock](const std::vector<std::string>& arguments) {
        if (!arguments.empty()) return ChannelReply::Failed("stop-alarm takes no arguments");
        clock.StopAlarm();
        return ChannelReply::Done();
    });
    commands.Register(AlarmDialogCommand,
                      [openDialog = std::move(openDialog)](const std::vector<std::string>& arguments) {
                          if (!arguments.empty())
                              return ChannelReply::Failed("alarm-dialog takes no arguments");
                          openDialog();
                          return ChannelReply::Done();
                      });
}

}  // namespace tokivu
