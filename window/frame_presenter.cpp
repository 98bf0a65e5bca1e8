/*
 * Keeps a private copy of the picture on screen and compares each new frame with it row by row,
 * copying in only the differing span of each row. Changed rows are gathered into at most eight
 * rectangles for the caller to send. KeepShownIn moves that copy into memory the caller supplies,
 * and KeepShownOwn must come before that memory is freed.
 */
#include "window/frame_presenter.h"

#include <cstdint>
#include <cstring>

namespace tokivu {

// Black until the first Present, so the first frame reports every row that is not black.
FramePresenter::FramePresenter(int width, int height, QImage::Format format) : shown_(width, height, format) {
    shown_.fill(Qt::black);
}

const ChangedRects& FramePresenter::Present(const QImage& frame) {
    changed_.Count = 0;
    const int width = shown_.width();
    const int height = shown_.height();
    // Four bytes per pixel: both images are read as 32-bit words.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // The band of changed rows being gathered: [top, bottom), [left, right).
    int top = -1, bottom = 0, left = width, right = 0;
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(frame.constScanLine(y));
        // scanLine on a shared image would detach; shown_ is never shared.
        auto* out = reinterpret_cast<uint32_t*>(shown_.scanLine(y));
        // A row that fails this test has at least one differing pixel, so both scans below stop
        // inside the row.
        if (std::memcmp(in, out, rowBytes) == 0) continue;
        int first = 0;
        while (in[first] == out[first]) ++first;
        int last = width - 1;
        while (in[last] == out[last]) --last;
        std::memcpy(out + first, in + first, static_cast<size_t>(last + 1 - first) * 4);

        // Example: after changed rows 10 and 11 (bottom 12), row 14 joins the band (gap 2) and
        // sets bottom to 15; row 19 (gap 4) closes rows 10 to 14 as one rectangle and starts a new
        // band.
        if (top >= 0 && y - bottom >= MergeGapRows) {
            Add(QRect(left, top, right - left, bottom - top));
            top = -1;
        }
        if (top < 0) {
            top = y;
            left = width;
            right = 0;
        }
        bottom = y + 1;
        if (first < left) left = first;
        if (last + 1 > right) right = last + 1;
    }
    if (top >= 0) Add(QRect(left, top, right - left, bottom - top));
    return changed_;
}

// The caller's memory is used from here on and must stay valid until KeepShownOwn.
void FramePresenter::KeepShownIn(uchar* pixels, qsizetype bytesPerLine) {
    // The only reference to that memory, so that writing never detaches it.
    QImage kept(pixels, shown_.width(), shown_.height(), bytesPerLine, shown_.format());
    const size_t rowBytes = static_cast<size_t>(shown_.width()) * 4;
    for (int y = 0; y < shown_.height(); ++y)
        std::memcpy(kept.scanLine(y), shown_.constScanLine(y), rowBytes);
    shown_ = std::move(kept);
}

// copy() makes a deep copy, so shown_ no longer points into the caller's memory.
void FramePresenter::KeepShownOwn() { shown_ = shown_.copy(); }

void FramePresenter::Add(const QRect& rect) {
    // Past eight rectangles the last one grows to cover the new one: no change is lost, only more
    // pixels are resent.
    if (changed_.Count < ChangedRects::Capacity) {
        changed_.Rects[changed_.Count++] = rect;
    } else {
        QRect& last = changed_.Rects[ChangedRects::Capacity - 1];
        last = last.united(rect);
    }
}

}  // namespace tokivu
