#pragma once
#include <functional>
#include <optional>
#include <string>

#include "channel/channel_commands.h"
#include "core/clock.h"

namespace tokivu {

// Commands a later start sends the running clock (tokivu --countdown,
// --alarm, --stop-alarm, --snooze, --alarm-dialog, --chime).
inline constexpr const char* CountdownCommand = "countdown";  // argument: seconds
inline constexpr const char* AlarmCommand = "alarm";          // "HH:MM" [days], "off", or none to ask
inline constexpr const char* StopAlarmCommand = "stop-alarm";
inline constexpr const char* AlarmDialogCommand = "alarm-dialog";
inline constexpr const char* SnoozeCommand = "snooze";
inline constexpr const char* ChimeCommand = "chime";  // "on" or "off"

// The longest countdown the clock keeps, in seconds.
inline constexpr int MaxCountdownSeconds = 300 * 60;

// "alarm at 07:30", with its days when it repeats ("alarm at 07:30, weekdays"),
// or "no alarm".
std::string DescribeAlarm(const std::optional<HourMinute>& time, AlarmDays days);

// "M" or "M:SS" as seconds, 1 to MaxCountdownSeconds; nothing for any other text.
std::optional<int> ParseCountdown(const std::string& text);

// openDialog opens the alarm dialog over the clock (or brings it to the front);
// keepAlarm keeps a changed alarm (or chime) in the settings before the sender hears back.
void RegisterAlarmCommands(ChannelCommands& commands, Clock& clock, std::function<void()> openDialog,
                           std::function<void()> keepAlarm);

}  // namespace tokivu
