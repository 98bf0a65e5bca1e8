/*
 * Writes frame pixels into an X11 window with raw xcb requests. ForWindow checks once that the
 * window stores pixels as the frame's 32-bit words do, and that one request can carry
 * GatheredPixels; otherwise there is no writer. Resize tries to attach a shared-memory segment
 * sized to the zoomed window. Send then copies into it and issues ShmPutImage, or packs rows into
 * gathered_ and issues PutImage requests. On a 32-bit window, SetShape builds one span per row and
 * SetAlphaByShape sets each sent pixel's top byte from it.
 */
#include "x11/x11_pixel_writer.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "x11/x11_connection.h"

#include <QGuiApplication>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace tokivu {
namespace {

// The frame's pixels are 0xffRRGGBB words in the machine's order.
constexpr uint32_t RedMask = 0xff0000, GreenMask = 0x00ff00, BlueMask = 0x0000ff;
// A PutImage request before its pixels.
constexpr size_t RequestHeaderBytes = 24;

// Walks every screen, depth and visual in the setup. Returns the first visual with this id, or
// null.
const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual))
                if (visual.data->visual_id == id) return visual.data;
    return nullptr;
}

// One frame row as a window row at the zoom: every pixel a run of `zoom`.
void WidenRow(const uint32_t* in, int pixels, int zoom, uint32_t* out) {
    for (int x = 0; x < pixels; ++x, out += zoom) std::fill_n(out, zoom, in[x]);
}

bool TakesFramePixels(const xcb_setup_t* setup, xcb_visualid_t visualId, uint8_t depth) {
    // Frame words are in host order and go out unswapped, so the host and the server must both be
    // little-endian.
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    if (depth != 24 && depth != 32) return false;
    bool wordPerPixel = false;
    // The last pixmap format listed for this depth decides. Depth 24 passes only when the server
    // pads it to 32 bits per pixel.
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format))
        if (format.data->depth == depth) wordPerPixel = format.data->bits_per_pixel == 32;
    const xcb_visualtype_t* visual = FindVisual(setup, visualId);
    // A TrueColor visual whose masks match the frame's layout, so each word is a pixel as it
    // stands.
    return wordPerPixel && visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
           visual->red_mask == RedMask && visual->green_mask == GreenMask && visual->blue_mask == BlueMask;
}

}  // namespace

std::unique_ptr<X11PixelWriter> X11PixelWriter::ForWindow(const QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    // Id 0 means no native window exists yet.
    if (!connection || id == 0) return nullptr;

    // Asked once, when the window is made: what its pixels look like.
    const auto attributes = TakeReply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    const auto geometry =
        TakeReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    const bool fits = attributes && geometry &&
                      TakesFramePixels(xcb_get_setup(connection), attributes->visual, geometry->depth);
    const uint8_t depth = geometry ? geometry->depth : 0;
    if (!fits) return nullptr;

    // BIG-REQUESTS makes this large; without it a request holds 256 KiB.
    const size_t longest = static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4;
    if (longest <= RequestHeaderBytes) return nullptr;
    const size_t pixels = (longest - RequestHeaderBytes) / 4;
    // Gathered requests carry up to GatheredPixels pixels, so a display that cannot take that many
    // gets no writer.
    if (pixels < GatheredPixels) return nullptr;
    return std::unique_ptr<X11PixelWriter>(new X11PixelWriter(connection, id, depth, pixels));
}

X11PixelWriter::X11PixelWriter(xcb_connection_t* connection, uint32_t window, uint8_t depth,
                               size_t requestPixels)
    : connection_(connection),
      window_(window),
      context_(xcb_generate_id(connection)),
      depth_(depth),
      withAlpha_(depth == 32),
      requestPixels_(requestPixels) {
    // Without the extension, mayShare_ stays false and Resize never tries.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    mayShare_ = shm && shm->present;
    // PutImage needs a graphics context; this one asks for no exposure events.
    const uint32_t noExposures = 0;
    xcb_create_gc(connection_, context_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

X11PixelWriter::~X11PixelWriter() {
    Unshare();
    if (!xcb_connection_has_error(connection_)) xcb_free_gc(connection_, context_);
}

void X11PixelWriter::Resize(int frameWidth, int frameHeight, int zoom) {
    if (!mayShare_) return;
    // Nothing to do when the current image already has this size and zoom. For example, a 200x100
    // frame at zoom 2 needs a 400x200 image.
    if (shared_ && zoom == sharedZoom_ && frameWidth * zoom == sharedWidth_ &&
        frameHeight * zoom == sharedHeight_)
        return;
    // A display that refuses once refuses again: the requests carry the pixels then.
    mayShare_ = ShareImage(frameWidth * zoom, frameHeight * zoom);
    if (mayShare_) sharedZoom_ = zoom;
}

bool X11PixelWriter::ShareImage(int width, int height) {
    Unshare();
    // 4 bytes per pixel: a 400x200 image is 320000 bytes.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* memory = shmat(id, nullptr, 0);
    const uint32_t segment = xcb_generate_id(connection_);
    xcb_generic_error_t* refused = nullptr;
    // shmat signals failure with (void*)-1. In that case the display is never asked.
    if (memory != reinterpret_cast<void*>(-1)) {
        // Asked once per window size; a display on another machine refuses.
        refused = xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, id, 1));
    }
    // Marked for removal at once: it goes when both sides let go, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return false;
    // The segment is already marked for removal, so detaching here is all that remains.
    if (refused) {
        std::free(refused);
        shmdt(memory);
        return false;
    }
    segment_ = segment;
    shared_ = static_cast<uint32_t*>(memory);
    sharedWidth_ = width;
    sharedHeight_ = height;
    return true;
}

// Detaches on the server first, unless the connection broke, then detaches locally.
void X11PixelWriter::Unshare() {
    if (!shared_) return;
    if (!xcb_connection_has_error(connection_)) xcb_shm_detach(connection_, segment_);
    shmdt(shared_);
    shared_ = nullptr;
    // A zero zoom makes SharedFrame return null and stops Send from using the shared path.
    sharedWidth_ = sharedHeight_ = sharedZoom_ = 0;
}

void X11PixelWriter::SetShape(const QRegion& shape) {
    if (!withAlpha_) return;
    const QRect bounds = shape.boundingRect();
    // One entry per window row down to the shape's bottom. Rows no rectangle touches stay {0, 0},
    // which is empty.
    shapeRows_.assign(static_cast<size_t>(std::max(0, bounds.bottom() + 1)), {0, 0});
    for (const QRect& r : shape) {
        for (int y = std::max(0, r.top()); y <= r.bottom(); ++y) {
            auto& [first, second] = shapeRows_[static_cast<size_t>(y)];
            // An empty row takes the rectangle's span. A row with a span widens it, so [10,20) and
            // [30,40) on one row merge into [10,40), gap included.
            if (first == second) {
                first = r.left();
                second = r.right() + 1;
            } else {
                first = std::min(first, r.left());
                second = std::max(second, r.right() + 1);
            }
        }
    }
}

void X11PixelWriter::SetAlphaByShape(uint32_t* row, int windowRow, int left, int width) const {
    if (!withAlpha_) return;
    const int right = left + width;
    const auto [first, second] = windowRow >= 0 && static_cast<size_t>(windowRow) < shapeRows_.size()
                                     ? shapeRows_[static_cast<size_t>(windowRow)]
                                     : std::pair{0, 0};
    // Rows outside the shape, or past its bottom, are all clear.
    if (first >= second) {
        std::fill(row, row + width, 0u);
        return;
    }
    // For example, span [50,150) with left 100 and width 100 gives insideFrom 100 and insideTo
    // 150. No pixels are cleared before, 50 are made opaque and 50 are cleared after.
    const int insideFrom = std::clamp(first, left, right);
    const int insideTo = std::clamp(second, insideFrom, right);
    std::fill(row, row + (insideFrom - left), 0u);
    for (uint32_t* pixel = row + (insideFrom - left); pixel < row + (insideTo - left); ++pixel)
        *pixel |= 0xff000000u;
    std::fill(row + (insideTo - left), row + width, 0u);
}

void X11PixelWriter::Send(const QImage& frame, const QRect& frameRect, int zoom) {
    const QRect part = frameRect.intersected(frame.rect());
    // Clipped to the frame first. A zoom below 1 or a frame that is not 32-bit sends nothing.
    if (part.isEmpty() || zoom < 1 || frame.depth() != 32) return;
    // The shared path is used only when the image matches this frame at this zoom; anything else
    // goes in requests.
    if (shared_ && zoom == sharedZoom_ && frame.width() * zoom == sharedWidth_ &&
        frame.height() * zoom == sharedHeight_) {
        SendShared(frame, part, zoom);
    } else {
        SendInRequests(frame, part, zoom);
    }
}

void X11PixelWriter::SendShared(const QImage& frame, const QRect& part, int zoom) {
    const size_t stride = static_cast<size_t>(sharedWidth_);
    const size_t width = static_cast<size_t>(part.width()) * static_cast<size_t>(zoom);
    const int left = part.left() * zoom;
    // The frame kept in the shared image is there already.
    const bool inPlace = frame.constBits() == reinterpret_cast<const uchar*>(shared_);
    for (int y = part.top(); y <= part.bottom() && !inPlace; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(frame.constScanLine(y)) + part.left();
        // Frame row y starts window row y*zoom. For example, y 3, zoom 2, stride 400 and left 20
        // give offset 2420.
        uint32_t* out = shared_ + static_cast<size_t>(y) * static_cast<size_t>(zoom) * stride + left;
        if (zoom == 1) {
            std::memcpy(out, in, width * 4);
            SetAlphaByShape(out, y, left, static_cast<int>(width));
            continue;
        }
        WidenRow(in, part.width(), zoom, out);
        // The widened row is copied into the zoom-1 window rows below it.
        for (int copy = 1; copy < zoom; ++copy) std::memcpy(out + copy * stride, out, width * 4);
        // Alpha is set per window row, because each row has its own span in the shape.
        for (int copy = 0; copy < zoom && withAlpha_; ++copy)
            SetAlphaByShape(out + copy * stride, y * zoom + copy, left, static_cast<int>(width));
    }
    // No note back when it is done: the next change of these pixels is a tick
    // away, and the display has long taken them by then. Were it slower, it
    // would show the newer pixels, never older ones.
    xcb_shm_put_image(connection_, window_, context_, static_cast<uint16_t>(sharedWidth_),
                      static_cast<uint16_t>(sharedHeight_), static_cast<uint16_t>(left),
                      static_cast<uint16_t>(part.top() * zoom), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(part.height() * zoom), static_cast<int16_t>(left),
                      static_cast<int16_t>(part.top() * zoom), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_,
                      0);
}

void X11PixelWriter::SendInRequests(const QImage& frame, const QRect& part, int zoom) {
    const size_t frameWidth = static_cast<size_t>(frame.width());
    if (zoom == 1 && !withAlpha_ && part.width() == frame.width() &&
        frame.bytesPerLine() == static_cast<qsizetype>(frameWidth * 4)) {
        // Whole rows lie one after another in the frame: no copy needed.
        const int rowsPerRequest = static_cast<int>(requestPixels_ / frameWidth);
        for (int y = part.top(); y <= part.bottom(); y += rowsPerRequest)
            Put(reinterpret_cast<const uint32_t*>(frame.constScanLine(y)), part.width(),
                std::min(rowsPerRequest, part.bottom() + 1 - y), 0, y);
        return;
    }

    const size_t width = static_cast<size_t>(part.width()) * static_cast<size_t>(zoom);
    const int height = part.height() * zoom;
    if (width > GatheredPixels) return;  // wider than any window this clock makes
    // Made at the first need only: with shared memory it never is.
    if (gathered_.empty()) gathered_.resize(GatheredPixels);
    // For example, width 400 gives 20 window rows per request.
    const int rowsPerRequest = static_cast<int>(GatheredPixels / width);
    for (int sent = 0; sent < height;) {
        const int rows = std::min(rowsPerRequest, height - sent);
        uint32_t* out = gathered_.data();
        for (int row = sent; row < sent + rows; ++row, out += width) {
            // A row repeating the frame row above it copies that row instead of widening again.
            // The first row of a request has no row above it in the buffer. With alpha, every row
            // is built, because spans differ per row.
            if (row % zoom != 0 && row != sent && !withAlpha_) {
                // The same frame row as the window row above it.
                std::memcpy(out, out - width, width * 4);
                continue;
            }
            const auto* in =
                reinterpret_cast<const uint32_t*>(frame.constScanLine(part.top() + row / zoom)) + part.left();
            if (zoom == 1) {
                std::memcpy(out, in, width * 4);
            } else {
                WidenRow(in, part.width(), zoom, out);
            }
            SetAlphaByShape(out, part.top() * zoom + row, part.left() * zoom, static_cast<int>(width));
        }
        Put(gathered_.data(), static_cast<int>(width), rows, part.left() * zoom, part.top() * zoom + sent);
        sent += rows;
    }
}

// The data is rows*width*4 bytes with no left pad, matching the 32 bits per pixel checked in
// ForWindow.
void X11PixelWriter::Put(const uint32_t* pixels, int width, int rows, int x, int y) {
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, context_, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(x), static_cast<int16_t>(y), 0, depth_,
                  static_cast<uint32_t>(static_cast<size_t>(rows) * static_cast<size_t>(width) * 4),
                  reinterpret_cast<const uint8_t*>(pixels));
}

// Sends queued requests at once.
void X11PixelWriter::Flush() { xcb_flush(connection_); }

}  // namespace tokivu
