/*
 * Converts between frame and window coordinates at an integer zoom, where each frame pixel is a
 * zoom x zoom block, and paints the exposed part of a frame that way. It also places a resized
 * window around an old centre while keeping it on a monitor. Centres are carried doubled, so odd
 * sizes keep exact halves.
 */
#include "app/zoom_geometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tokivu {

namespace {

// Rounds toward negative infinity, unlike /: FloorDiv(-1, 4) is 0 - 1 = -1, where -1 / 4 would
// give 0.
int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The start of a span of `length` centred on doubledCentre / 2, then kept
// from going further past [low, high) than [from, from + oldLength) did.
int PlaceSpan(int doubledCentre, int length, int from, int oldLength, int low, int high) {
    // Example: low 0, high 100, from 10, oldLength 80, doubledCentre 100, length 120: start -10,
    // end 100, -10 + 120 > 100 so start -20, then max(-20, 0) gives 0.
    int start = FloorDiv(doubledCentre - length, 2);
    const int end = std::max(from + oldLength, high);
    if (start + length > end) start = end - length;
    return std::max(start, std::min(from, low));
}

}  // namespace

QRegion ZoomedRegion(const QRegion& frameRegion, int zoom) {
    QRegion zoomed;
    for (const QRect& r : frameRegion) zoomed += ZoomedRect(r, zoom);
    return zoomed;
}

QRect ZoomedRect(const QRect& frameRect, int zoom) {
    return {frameRect.topLeft() * zoom, frameRect.size() * zoom};
}

QPoint FramePointAt(const QPointF& windowPoint, int zoom) {
    return {static_cast<int>(std::floor(windowPoint.x() / zoom)),
            static_cast<int>(std::floor(windowPoint.y() / zoom))};
}

QRect FrameRectCovering(const QRect& windowRect, int zoom) {
    // QRect right() and bottom() are inclusive, so the last window pixel is covered: window 0..9
    // at zoom 4 gives frame 0..2.
    const QPoint first(FloorDiv(windowRect.left(), zoom), FloorDiv(windowRect.top(), zoom));
    const QPoint last(FloorDiv(windowRect.right(), zoom), FloorDiv(windowRect.bottom(), zoom));
    return {first, last};
}

void PaintZoomed(QPainter& painter, const QImage& frame, int zoom, const QRect& exposed) {
    // Cut to the frame so no block outside the image is drawn.
    const QRect source = FrameRectCovering(exposed, zoom) & frame.rect();
    // Off already, but a block must never be blended with its neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(ZoomedRect(source, zoom), frame, source);
}

QPoint DoubledCentre(const QRect& rect) {
    // A 3-wide rect at x 0 gives 3, a centre of 1.5.
    return {2 * rect.x() + rect.width(), 2 * rect.y() + rect.height()};
}

QRect PlaceAroundCentre(const QPoint& doubledCentre, const QSize& size, const QRect& from,
                        const QRect& monitor) {
    const int x = PlaceSpan(doubledCentre.x(), size.width(), from.x(), from.width(), monitor.x(),
                            monitor.x() + monitor.width());
    const int y = PlaceSpan(doubledCentre.y(), size.height(), from.y(), from.height(), monitor.y(),
                            monitor.y() + monitor.height());
    return {QPoint(x, y), size};
}

}  // namespace tokivu
