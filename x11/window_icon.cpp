#include "x11/window_icon.h"

#include "x11/x11_connection.h"

#include <png.h>

#include <QGuiApplication>
#include <QResource>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tokivu {

namespace {
// The built-in icons (resources/icons), as the hicolor theme has them.
constexpr std::array<const char*, 6> IconSizes{"16", "32", "48", "64", "128", "256"};

// A built-in icon as _NET_WM_ICON holds one: width, height, then its pixels
// as 0xAARRGGBB, row by row; empty if it cannot be read. Read by libpng
// itself, not through the toolkit's image reader, which would look for and
// load every image plugin first (and libjpeg with them).
std::vector<uint32_t> IconProperty(const char* size) {
    const QByteArray png = QResource(QStringLiteral(":/ICON/") + QLatin1String(size)).uncompressedData();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), static_cast<size_t>(png.size())))
        return {};
    image.format = PNG_FORMAT_BGRA;  // B, G, R, A: 0xAARRGGBB in a little-endian word
    std::vector<uint32_t> data{image.width, image.height};
    data.resize(2 + static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, data.data() + 2, 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return data;
}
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
        const std::vector<uint32_t> data = IconProperty(size);
        if (data.empty()) continue;
        xcb_change_property(connection, mode, id, property, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(data.size()), data.data());
        mode = XCB_PROP_MODE_APPEND;
    }
    xcb_flush(connection);
}

}  // namespace tokivu
