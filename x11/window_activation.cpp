/*
 * Lets the window take focus under X11 focus-stealing rules and ends the launcher's startup
 * notification. The time the activation request carries comes from the startup id or from the
 * server, asked on a separate short-lived connection. The window manager receives that time both
 * in the window's _NET_WM_USER_TIME and in the request. The end of startup goes to the root as a
 * remove message, cut into 20-byte client messages.
 */
#include "x11/window_activation.h"

#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11/x11_connection.h"

namespace tokivu {

std::optional<uint32_t> StartupIdTime(std::string_view startupId) {
    // rfind takes the last "_TIME", so only the number at the end is read; for example
    // "abc_TIME1234" gives 1234.
    const size_t at = startupId.rfind("_TIME");
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view digits = startupId.substr(at + 5);
    uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    // Only a whole run of digits counts: "_TIME12x" stops at x and fails, an empty tail or 0 gives
    // none, and a number too big for uint32 reports an error.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || time == 0)
        return std::nullopt;
    return time;
}

std::optional<uint32_t> X11ServerTimeNow() {
    if (!X11Connection()) return std::nullopt;
    // The same display as the toolkit's: both follow DISPLAY.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::optional<uint32_t> time;
    if (!xcb_connection_has_error(connection)) {
        // A property changed on a window of its own comes back with the server's time.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // An input-only 1x1 window shows nothing; it exists only so that its property changes
        // report events back to this connection.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // Appending zero bytes leaves the property as it was, yet still makes the server send a
        // PropertyNotify carrying its timestamp.
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            "");
        xcb_flush(connection);
        // Waits until that notify arrives; a null event means the connection failed, and the time
        // then stays empty.
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            // The top bit only marks an event sent by a client, so it is masked off before the
            // type is compared.
            const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (changed) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (changed) break;
        }
    }
    // Closing the connection also lets the server destroy the temporary window.
    xcb_disconnect(connection);
    return time;
}

bool ActivateX11Window(const QWidget& window, uint32_t time) {
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return false;
    const std::optional<xcb_window_t> root = X11Root(connection, id);
    if (!root) return false;
    // The time of the user's last action in this window, as the desktop counts it.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, X11Atom(connection, "_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &time);
    // The user time goes on the window first, so that a window manager checking against it sees
    // the same time as the request carries.
    SendToWindowManager(connection, *root, id, X11Atom(connection, "_NET_ACTIVE_WINDOW"),
                        {FromApplication, time, 0, 0, 0});
    return true;
}

void EndStartupNotification(const QWidget& window, std::string_view startupId) {
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0 || startupId.empty()) return;
    const std::optional<xcb_window_t> root = X11Root(connection, id);
    if (!root) return;
    // The message in quotes, with '"' and '\' escaped, in pieces of 20 bytes:
    // the first of type _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO,
    // the last ending with its terminating zero.
    std::string text = "remove: ID=\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    text += '"';
    // The terminating zero counts as part of the text, so a text of exactly 20 characters still
    // takes a second piece.
    text += '\0';
    const xcb_atom_t begin = X11Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = X11Atom(connection, "_NET_STARTUP_INFO");
    // For example, a 45-byte text goes out as pieces starting at 0, 20 and 40, and the last one
    // holds 5 bytes; the rest of each piece's data stays zero because the message is
    // value-initialised.
    for (size_t sent = 0; sent < text.size(); sent += 20) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 8;
        message.window = id;
        message.type = sent == 0 ? begin : more;
        std::memcpy(message.data.data8, text.data() + sent, std::min<size_t>(20, text.size() - sent));
        // Sent to the root with the property-change mask, so that clients watching the root's
        // property changes receive it.
        xcb_send_event(connection, 0, *root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
}

}  // namespace tokivu
