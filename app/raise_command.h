#pragma once
#include "channel/channel_commands.h"
#include "channel/channel_message.h"

namespace tokivu {

class ClockWindow;

// What a plain second start asks of the running clock: to come to the front.
inline constexpr const char* RaiseCommand = "raise";

// The request of a second start: "raise", with the launcher's proof that the
// user asked for it when it gave one (DESKTOP_STARTUP_ID on X11, else
// XDG_ACTIVATION_TOKEN on Wayland) as two arguments, its kind and its text.
ChannelRequest RaiseRequestFromLauncher();

// The running clock's answer to it: the window, once shown, comes back from
// being minimised and to the workspace shown now, is raised above the other
// windows and gets the keyboard. The window manager is told the time of the
// user's action: the startup id's, else the X server's time now, so that a
// desktop that keeps focus from being stolen lets it come.
void RegisterRaise(ChannelCommands& commands, ClockWindow& window);

}  // namespace tokivu
