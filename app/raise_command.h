#pragma once
#include <QWidget>

#include "channel/channel_commands.h"

namespace tokivu {

// What a plain second start asks of the running clock: to come to the front.
inline constexpr const char* RaiseCommand = "raise";

// The running clock's answer to it: the window, once shown, comes back from
// being minimised, is raised above the other windows and gets the keyboard.
void RegisterRaise(ChannelCommands& commands, QWidget& window);

}  // namespace tokivu
