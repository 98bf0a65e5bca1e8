#include "x11/wlroots_window_manager.h"

#include <QtGlobal>
#include <string_view>

#include "x11/x11_connection.h"

namespace tokivu {

namespace {
// What the window manager of wlroots calls itself (_NET_WM_NAME of its check window).
constexpr std::string_view WlrootsName = "wlroots wm";

std::optional<xcb_window_t> CheckWindow(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t check = X11Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto reply = TakeReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}
}  // namespace

bool WlrootsWindowManagerRuns() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return false;
    const std::optional<xcb_window_t> check = CheckWindow(connection, screen->root);
    // sway starts its XWayland for the first X program: that may be the clock,
    // asking before the window manager has named itself.
    if (!check) return !qEnvironmentVariableIsEmpty("SWAYSOCK");
    const xcb_atom_t name = X11Atom(connection, "_NET_WM_NAME");
    const auto reply = TakeReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, *check, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr));
    if (!reply || reply->format != 8) return false;
    const std::string_view value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    return value == WlrootsName;
}

}  // namespace tokivu
