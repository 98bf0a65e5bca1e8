/*
 * Asks the X server for the pointer's state over the window and reports whether any of buttons 1
 * to 5 is set in the reply's mask.
 */
#include "x11/pointer_buttons.h"

#include "x11/x11_connection.h"

#include <QGuiApplication>
#include <cstdlib>

namespace tokivu {

std::optional<bool> PointerButtonHeld(const QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto reply =
        TakeReply(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, id), nullptr));
    // When the server gives no reply, the answer is unknown rather than false.
    if (!reply) return std::nullopt;
    constexpr uint16_t AnyButton =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    return (reply->mask & AnyButton) != 0;
}

}  // namespace tokivu
