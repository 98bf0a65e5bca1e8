#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

class QWidget;

namespace tokivu {

// The X server time a launcher wrote into a startup id ("..._TIME<n>", as
// DESKTOP_STARTUP_ID carries it); none when it holds none.
std::optional<uint32_t> StartupIdTime(std::string_view startupId);

// The X server's time now, asked on a short connection of its own (the
// toolkit's reads its events on another thread); none off X11.
std::optional<uint32_t> X11ServerTimeNow();

// Asks the window manager to raise the window and give it the keyboard as a
// user's action at `time` (X server time) asks it (_NET_ACTIVE_WINDOW from an
// application). A window manager that keeps focus from being stolen refuses
// a request without a time, or with one older than the user's last action.
// False off X11.
bool ActivateX11Window(const QWidget& window, uint32_t time);

// Tells the launcher that the start with this id is over (the startup
// notification's "remove"), so that it stops showing one under way.
void EndStartupNotification(const QWidget& window, std::string_view startupId);

}  // namespace tokivu
