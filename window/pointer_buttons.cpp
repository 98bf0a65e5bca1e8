/*
 * Asks the X server which pointer buttons are down and reports whether any of buttons 1 to 5 is;
 * with no X11 connection, a broken one or a failed reply, the answer is empty.
 */
#include "window/pointer_buttons.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

namespace tokivu {

std::optional<bool> PointerButtonHeld(const QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) return std::nullopt;
    // winId creates a native window if there is none yet.
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, id), nullptr);
    if (!reply) return std::nullopt;
    constexpr uint16_t AnyButton =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    const bool held = (reply->mask & AnyButton) != 0;
    std::free(reply);
    return held;
}

}  // namespace tokivu
