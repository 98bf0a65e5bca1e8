#pragma once
#include <QWidget>

namespace tokivu {

// Whether a mouse button is held down, as the X server knows it. A window
// manager that moves the window takes the pointer, so the window itself sees
// no release: this tells a move still under way from one that has ended.
// False off X11 or when the server does not answer.
bool PointerButtonHeld(const QWidget& window);

}  // namespace tokivu
