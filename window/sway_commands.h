#pragma once
#include <cstdint>
#include <string>

namespace tokivu {

// Whether the desktop is sway, which tells its programs where its command
// socket is (SWAYSOCK).
bool SwayRuns();

// Runs a sway command (as swaymsg would) on the X11 window `windowId` of its
// XWayland, and waits for sway's answer (at most a second). False without
// sway, when sway cannot be reached or does not answer, or when it refuses.
bool RunSwayCommandOn(uint32_t windowId, const std::string& command);

}  // namespace tokivu
