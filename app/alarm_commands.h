#pragma once
#include <functional>
#include <optional>
#include <string>

#include "channel/channel_commands.h"
#include "core/clock.h"

namespace tokivu {

// Commands a later start sends the running clock (tokivu --countdown,
// --alarm, --stop-alarm, --alarm-dialog).
inline constexpr const char* CountdownCommand = "countdown";  // argument: seconds
inline constexpr const char* AlarmCommand = "alarm";          // "HH:MM", "off", or none to ask
inline constexpr const char* StopAlarmCommand = "stop-alarm";
inline constexpr const char* AlarmDialogCommand = "alarm-dialog";

// The longest countdown the clock keeps, in seconds.
inline constexpr int MaxCountdownSeconds = 300 * 60;

// "M" or "M:SS" as seconds, 1 to MaxCountdownSeconds; nothing for any other text.
std::optional<int> ParseCountdown(const std::string& text);

// openDialog opens the alarm dialog over the clock (or brings it to the front);
// keepAlarm keeps a changed alarm in the settings before the sender hears back.
void RegisterAlarmCommands(ChannelCommands& commands, Clock& clock, std::function<void()> openDialog,
                           std::function<void()> keepAlarm);

}  // namespace tokivu
