#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace tokivu {

// Sends frame pixels straight into an X11 window with PutImage. The toolkit's
// own way (repaint pass, window image, shared-memory copy and the display's
// note that it is done) wakes the program and the display twice per tick;
// this way a tick wakes the program once and the display only for the
// rectangles that changed.
class X11PixelWriter {
public:
    // Null when the window is not on an X11 display, or its pixels are not
    // 32-bit little-endian 0xRRGGBB words like the frame's: the toolkit paints then.
    static std::unique_ptr<X11PixelWriter> ForWindow(const QWidget& window);
    ~X11PixelWriter();
    X11PixelWriter(const X11PixelWriter&) = delete;
    X11PixelWriter& operator=(const X11PixelWriter&) = delete;

    // Sends the part of `frame` (Format_RGB32) inside `frameRect`, every pixel
    // as a zoom x zoom block, to the same place of the window at that zoom.
    // Allocates nothing.
    void Send(const QImage& frame, const QRect& frameRect, int zoom);
    // Hands what was sent to the display now, not when the event loop next waits.
    void Flush();

    // Whole rows of the frame at zoom 1 go as they are; anything else is
    // gathered, this many pixels a request.
    static constexpr size_t GatheredPixels = 8 * 1024;

private:
    X11PixelWriter(xcb_connection_t* connection, uint32_t window, uint8_t depth, size_t requestPixels);
    void Put(const uint32_t* pixels, int width, int rows, int x, int y);

    xcb_connection_t* connection_;
    uint32_t window_;
    uint32_t context_;
    uint8_t depth_;
    // The most pixels the display takes in one request.
    size_t requestPixels_;
    std::vector<uint32_t> gathered_;
};

}  // namespace tokivu
