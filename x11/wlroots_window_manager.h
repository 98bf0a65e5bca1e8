#pragma once

namespace tokivu {

// Whether the X window manager is the one of a wlroots compositor (sway,
// river, Hyprland's older XWayland), or, before any window manager has
// named itself, whether the session is sway's. Such a compositor centres a
// window it manages whatever place the window asks for, stacks it under its
// floating windows and drops the states it does not know (on every
// workspace, out of taskbars); a window it does not manage (override-redirect)
// keeps its place, shows above every window on every workspace and is in no
// taskbar. False off X11.
bool WlrootsWindowManagerRuns();

}  // namespace tokivu
