#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

namespace tokivu {

// A region of the 1x frame drawn at the zoom: every pixel a zoom x zoom block.
QRegion ZoomedRegion(const QRegion& frameRegion, int zoom);
QRect ZoomedRect(const QRect& frameRect, int zoom);

// The frame pixel under a point of the window.
QPoint FramePointAt(const QPointF& windowPoint, int zoom);

// The part of the 1x frame whose blocks cover the given part of the window.
QRect FrameRectCovering(const QRect& windowRect, int zoom);

// Draws the part of the frame under `exposed` (window pixels) at the zoom,
// each frame pixel as a block of equal pixels, never smoothed.
void PaintZoomed(QPainter& painter, const QImage& frame, int zoom, const QRect& exposed);

// A rectangle's centre in half pixels, so that an odd size keeps it exact.
QPoint DoubledCentre(const QRect& rect);

// Where a window of `size` goes around the doubled centre: there, unless that
// pushes it further off the monitor than the window at `from` already was;
// then it is shifted back, its top-left kept on first. Either way it stays as
// reachable as a saved place (see KeepReachable). The centre of a window
// with an odd size is half a pixel left of and above the wanted one.
QRect PlaceAroundCentre(const QPoint& doubledCentre, const QSize& size, const QRect& from,
                        const QRect& monitor);

}  // namespace tokivu
