#pragma once

class QWidget;

namespace tokivu {

// Asks the window manager, before the window is first shown, to keep the
// clock out of taskbars and pagers and, when `onEveryWorkspace`, to show it on
// every workspace (_NET_WM_DESKTOP 0xFFFFFFFF and the sticky state). The
// toolkit adds its own states to these when it maps the window. Nothing off X11.
void HintWorkspacesAndTaskbar(const QWidget& window, bool onEveryWorkspace);

// Moves a window kept on one workspace to the workspace shown now, so that
// raising it never takes the user to another one.
void MoveToCurrentWorkspace(const QWidget& window);

}  // namespace tokivu
