#include "window/above_window.h"

#include <algorithm>

namespace tokivu {

QPoint PlaceAboveWindow(const QRect& window, const QSize& size, const QRect& area) {
    const int x = window.center().x() - size.width() / 2;
    const int above = window.top() - AboveWindowGap - size.height();
    const int below = window.bottom() + 1 + AboveWindowGap;
    int y = above;
    if (above < area.top() && below + size.height() <= area.bottom() + 1) y = below;
    // Inside the area, the top-left corner first where it is too small.
    return {std::max(area.left(), std::min(x, area.right() + 1 - size.width())),
            std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()))};
}

}  // namespace tokivu
