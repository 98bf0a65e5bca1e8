/*
 * Finds where a window's top-left corner is on the X11 screen by translating its origin into
 * root-window coordinates, so any frame the window manager adds around it is counted. Wayland
 * gives no answer, and any failure on X11 falls back to the toolkit's own position.
 */
#include "window/place_on_screen.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

namespace tokivu {

std::optional<QPoint> PlaceOnScreen(const QWidget& window) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return std::nullopt;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    // internalWinId is 0 while no native window exists, so no query can run.
    if (!connection || xcb_connection_has_error(connection) || id == 0) return window.pos();
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree) return window.pos();
    const xcb_window_t root = tree->root;
    std::free(tree);
    // The window's own (0, 0), translated into the root found above, is its place on the screen.
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!place) return window.pos();
    const QPoint result(place->dst_x, place->dst_y);
    std::free(place);
    return result;
}

}  // namespace tokivu
