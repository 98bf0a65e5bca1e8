#pragma once
#include <QRegion>

class QWidget;

namespace tokivu {

// Whether a compositing manager draws the screen the toolkit shows windows
// on (it owns the selection _NET_WM_CM_S<screen>). A compositor may draw a
// window's whole rectangle whatever its shape: the window's pixels then
// carry their own transparency. False off X11.
bool CompositorRuns();

// The pointer reaches the window only inside `region` (window pixels):
// outside it, presses go to whatever lies beneath, on the X server and, for
// a compositor that reads the input shape, on the desktop. Nothing off X11.
void SetInputShape(const QWidget& window, const QRegion& region);

}  // namespace tokivu
