#pragma once
#include <memory>
#include <optional>

#include "channel/channel_message.h"

#include "channel/clock_channel.h"

namespace tokivu {

// Exit statuses of the command line.
inline constexpr int ExitFailure = 1;  // an asked-for change could not be made
inline constexpr int ExitBadArguments = 2;

// Handles --help, --version and --autostart, which answer and end the
// program without needing a display, and rejects what it does not know.
// A plain start claims the channel of its settings folder or, when a clock
// already runs for it, asks that clock to come to the front.
// Returns the exit status when the program should end; nothing when the clock
// should start, with `channel` holding the channel this process claimed.
// A command for the clock (--countdown, --alarm) that this process takes
// itself when it becomes the clock is left in startWith.
std::optional<int> RunCommandLine(int argc, char* argv[], std::unique_ptr<ClockChannel>& channel,
                                  std::optional<ChannelRequest>& startWith);

}  // namespace tokivu
