#pragma once
#include <QPoint>
#include <QWidget>
#include <optional>

namespace tokivu {

// Where the window's top-left corner is on the screen. On X11 the display is
// asked, since a window manager may move a window without telling it (weston
// sends no ConfigureNotify after a move). Nothing on Wayland, where a client
// is not told its place; elsewhere the toolkit's.
std::optional<QPoint> PlaceOnScreen(const QWidget& window);

}  // namespace tokivu
