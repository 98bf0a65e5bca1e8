/*
 * Finds the window's place on the screen by having the X server translate the window's origin (0,
 * 0) into root-window coordinates; on Wayland it gives none.
 */
#include "x11/place_on_screen.h"

#include "x11/x11_connection.h"

#include <QGuiApplication>
#include <cstdlib>

namespace tokivu {

std::optional<QPoint> PlaceOnScreen(const QWidget& window) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return std::nullopt;
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    // Without a connection, a native window, a root or an answer, the toolkit's own position is
    // all that is left.
    if (!connection || id == 0) return window.pos();
    const std::optional<xcb_window_t> root = X11Root(connection, id);
    if (!root) return window.pos();
    const auto place = TakeReply(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, *root, 0, 0), nullptr));
    if (!place) return window.pos();
    return QPoint(place->dst_x, place->dst_y);
}

}  // namespace tokivu
