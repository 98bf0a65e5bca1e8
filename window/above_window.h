#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tokivu {

// Where a small window of `size` (with its frame) goes beside `window`: just
// above it, centred across it; below it when there is no room above; and
// always inside `area` (the available part of the window's screen).
QPoint PlaceAboveWindow(const QRect& window, const QSize& size, const QRect& area);

// Between the window and what is placed above it.
inline constexpr int AboveWindowGap = 6;

}  // namespace tokivu
