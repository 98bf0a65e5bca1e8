#include "x11/window_icon.h"

#include "x11/x11_connection.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tokivu {

namespace {
// The built-in icons (resources/icons), as the hicolor theme has them.
constexpr std::array<const char*, 6> IconSizes{"16", "32", "48", "64", "128", "256"};
}  // namespace

void SetWindowIcon(QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = X11Atom(connection, "_NET_WM_ICON");
    if (property == XCB_ATOM_NONE) return;

    // Each size in turn: width, height, then its pixels as ARGB, row by row.
    uint8_t mode = XCB_PROP_MODE_REPLACE;
    for (const char* size : IconSizes) {
        const QImage icon =
            QImage(QStringLiteral(":/ICON/") + QLatin1String(size)).convertToFormat(QImage::Format_ARGB32);
        if (icon.isNull()) continue;
        std::vector<uint32_t> data{static_cast<uint32_t>(icon.width()), static_cast<uint32_t>(icon.height())};
        data.reserve(2 + static_cast<size_t>(icon.width()) * static_cast<size_t>(icon.height()));
        for (int y = 0; y < icon.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(icon.constScanLine(y));
            data.insert(data.end(), row, row + icon.width());
        }
        xcb_change_property(connection, mode, id, property, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(data.size()), data.data());
        mode = XCB_PROP_MODE_APPEND;
    }
    xcb_flush(connection);
}

}  // namespace tokivu
