/*
 * Gives the program the toolkit's X connection and small helpers around it: interning an atom,
 * finding a window's root, and posting a client message to the window manager. Each query helper
 * waits for the server's reply and frees it through TakeReply. A missing reply becomes
 * XCB_ATOM_NONE or nullopt.
 */
#include "x11/x11_connection.h"

#include <QGuiApplication>
#include <cstring>

namespace tokivu {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // A connection with an error counts as none, so callers get the same null as off X11.
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name) {
    const auto reply = TakeReply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<xcb_window_t> X11Root(xcb_connection_t* connection, xcb_window_t window) {
    const auto tree =
        TakeReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) return std::nullopt;
    return tree->root;
}

void SendToWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                         xcb_atom_t type, const std::array<uint32_t, 5>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    // Format 32 makes the server read the data as five 32-bit words, which the array fills
    // exactly.
    for (size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
    // Sent with the substructure masks on the root, so it reaches whichever client redirects that
    // root's substructure.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Sends the message now, not when the event loop next waits.
    xcb_flush(connection);
}

}  // namespace tokivu
