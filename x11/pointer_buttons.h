#pragma once
#include <QWidget>
#include <optional>

namespace tokivu {

// Whether a mouse button is held down, as the X server knows it. A window
// manager that moves the window takes the pointer, so the window itself sees
// no release: this tells a move still under way from one that has ended.
// None off X11 or when the server does not answer.
std::optional<bool> PointerButtonHeld(const QWidget& window);

}  // namespace tokivu
