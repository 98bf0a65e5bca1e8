/*
 * Detects an X compositing manager by looking up who owns the compositing selection of the
 * toolkit's screen. Sets a window's input shape through the Shape extension, built from the
 * rectangles of a region.
 */
#include "x11/window_shape.h"

#include <xcb/shape.h>

#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "x11/x11_connection.h"

namespace tokivu {

bool CompositorRuns() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    // The toolkit shows windows on DISPLAY's screen.
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // When DISPLAY cannot be parsed, screen 0 is used; for example ":1.2" gives screen 2 and the
    // selection _NET_WM_CM_S2.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    // The parser allocates the host string, so it is freed here even though it is never used.
    std::free(host);
    const xcb_atom_t selection = X11Atom(connection, ("_NET_WM_CM_S" + std::to_string(screen)).c_str());
    if (selection == XCB_ATOM_NONE) return false;
    const auto owner = TakeReply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void SetInputShape(const QWidget& window, const QRegion& region) {
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    // Without the Shape extension, the whole window keeps taking input.
    if (!shape || !shape->present) return;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<size_t>(region.rectCount()));
    for (const QRect& r : region)
        rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    // SET replaces any earlier input shape instead of combining with it, and the rectangles keep
    // the region's own order.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED, id, 0,
                         0, static_cast<uint32_t>(rects.size()), rects.data());
    xcb_flush(connection);
}

}  // namespace tokivu
