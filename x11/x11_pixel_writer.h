#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct xcb_connection_t;

namespace tokivu {

// Sends frame pixels straight into an X11 window. The toolkit's own way
// (repaint pass, window image, shared-memory copy and the display's note that
// it is done) wakes the program and the display twice per tick; this way a
// tick wakes the program once and the display only for the rectangles that
// changed. The pixels go through memory shared with the display when it
// offers that (MIT-SHM, a local display), else inside the requests. On a
// window with an alpha channel (a 32-bit visual, where a compositor runs)
// every pixel outside the window's shape is sent fully transparent.
class X11PixelWriter {
public:
    // Null when the window is not on an X11 display, or its pixels are not
    // 32-bit little-endian 0xRRGGBB words like the frame's (0xAARRGGBB on a
    // window with alpha): the toolkit paints then.
    static std::unique_ptr<X11PixelWriter> ForWindow(const QWidget& window);
    ~X11PixelWriter();
    X11PixelWriter(const X11PixelWriter&) = delete;
    X11PixelWriter& operator=(const X11PixelWriter&) = delete;

    // Shares with the display an image of the window at this size and zoom
    // (when it offers that); the last one goes. Before the first Send, and at
    // every change of zoom.
    void Resize(int frameWidth, int frameHeight, int zoom);
    // The shared image at zoom 1 (frame-sized rows of 32-bit pixels), where
    // the caller may keep the frame it shows: sending it then copies nothing.
    // Null otherwise, and on a window with alpha, whose pixels outside the
    // shape differ from the frame's; valid until the next Resize.
    uchar* SharedFrame() const {
        return sharedZoom_ == 1 && !withAlpha_ ? reinterpret_cast<uchar*>(shared_) : nullptr;
    }
    // The window's shape (window pixels at the current zoom; each row one
    // span, as a convex shape has): outside it a window with alpha is clear.
    void SetShape(const QRegion& shape);

    // Sends the part of `frame` (Format_RGB32) inside `frameRect`, every pixel
    // as a zoom x zoom block, to the same place of the window at that zoom.
    // Allocates nothing.
    void Send(const QImage& frame, const QRect& frameRect, int zoom);
    // Hands what was sent to the display now, not when the event loop next waits.
    void Flush();

    // Without shared memory, whole rows of the frame at zoom 1 go as they
    // are; anything else is gathered, this many pixels a request.
    static constexpr size_t GatheredPixels = 8 * 1024;

private:
    X11PixelWriter(xcb_connection_t* connection, uint32_t window, uint8_t depth, size_t requestPixels);
    // Copies the part into the shared window image and has the display take it from there.
    void SendShared(const QImage& frame, const QRect& part, int zoom);
    void SendInRequests(const QImage& frame, const QRect& part, int zoom);
    void Put(const uint32_t* pixels, int width, int rows, int x, int y);
    // On a window with alpha: makes the pixels of one window row (from window
    // column `left`) clear outside the shape and opaque inside it, whatever
    // the frame's unused top byte holds.
    void SetAlphaByShape(uint32_t* row, int windowRow, int left, int width) const;
    // A shared image of the window's size; false when the display takes none.
    bool ShareImage(int width, int height);
    void Unshare();

    xcb_connection_t* connection_;
    uint32_t window_;
    uint32_t context_;
    uint8_t depth_;
    bool withAlpha_;
    // Of each window row, the columns [first, second) inside the shape.
    std::vector<std::pair<int, int>> shapeRows_;
    // The most pixels the display takes in one request.
    size_t requestPixels_;
    std::vector<uint32_t> gathered_;

    // The window's pixels as the display last took them, in memory it shares.
    bool mayShare_ = false;
    uint32_t segment_ = 0;
    uint32_t* shared_ = nullptr;
    int sharedWidth_ = 0;
    int sharedHeight_ = 0;
    int sharedZoom_ = 0;
};

}  // namespace tokivu
