#include "window/zoom_geometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/floor_div.h"
#include "window/window_placement.h"

namespace tokivu {

namespace {

// The start of a span of `length` centred on doubledCentre / 2, then kept
// from going further past [low, high) than [from, from + oldLength) did, and
// finally kept between the reachable limits (the low one first: on a monitor
// smaller than the window the high one wins).
int PlaceSpan(int doubledCentre, int length, int from, int oldLength, int low, int high, int lowest,
              int highest) {
    int start = FloorDiv(doubledCentre - length, 2);
    const int end = std::max(from + oldLength, high);
    if (start + length > end) start = end - length;
    start = std::max(start, std::min(from, low));
    return std::min(std::max(start, lowest), highest);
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
    const QPoint first(FloorDiv(windowRect.left(), zoom), FloorDiv(windowRect.top(), zoom));
    const QPoint last(FloorDiv(windowRect.right(), zoom), FloorDiv(windowRect.bottom(), zoom));
    return {first, last};
}

void PaintZoomed(QPainter& painter, const QImage& frame, int zoom, const QRect& exposed) {
    const QRect source = FrameRectCovering(exposed, zoom) & frame.rect();
    // Off already, but a block must never be blended with its neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(ZoomedRect(source, zoom), frame, source);
}

QPoint DoubledCentre(const QRect& rect) {
    return {2 * rect.x() + rect.width(), 2 * rect.y() + rect.height()};
}

QRect PlaceAroundCentre(const QPoint& doubledCentre, const QSize& size, const QRect& from,
                        const QRect& monitor) {
    // As reachable as a saved place must be: VisibleEdge pixels across and
    // down on the monitor, the top no higher than MinTop above it.
    const int right = monitor.x() + monitor.width();
    const int bottom = monitor.y() + monitor.height();
    const int x = PlaceSpan(doubledCentre.x(), size.width(), from.x(), from.width(), monitor.x(), right,
                            monitor.x() + VisibleEdge - size.width(), right - VisibleEdge);
    const int y = PlaceSpan(doubledCentre.y(), size.height(), from.y(), from.height(), monitor.y(), bottom,
                            monitor.y() + MinTop, bottom - VisibleEdge);
    return {QPoint(x, y), size};
}

}  // namespace tokivu
