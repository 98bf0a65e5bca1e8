/*
 * Keeps a saved window position reachable. It is returned unchanged if it lies within the limits
 * of any monitor; otherwise it is clamped into the limits of the monitor nearest to it. Limits
 * keep VisibleEdge pixels of the window on the monitor at left, right and bottom, and keep the top
 * at least MinTop below the monitor's top.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tokivu {

namespace {

struct Limits {
    int64_t MinLeft, MaxLeft, MinTop, MaxTop;
};

Limits LimitsOn(const Rect& monitor, int windowWidth) {
    // Widened to 64 bits so edges near the int range cannot overflow when the width or margins are
    // added.
    return {int64_t{monitor.Left} + VisibleEdge - windowWidth, int64_t{monitor.Right} - VisibleEdge,
            int64_t{monitor.Top} + MinTop, int64_t{monitor.Bottom} - VisibleEdge};
}

bool Within(WindowPosition p, const Limits& l) {
    return p.Left >= l.MinLeft && p.Left <= l.MaxLeft && p.Top >= l.MinTop && p.Top <= l.MaxTop;
}

// The low bound first: on a monitor narrower than the window the high one wins.
int Clamp(int value, int64_t low, int64_t high) {
    int64_t v = value;
    if (v < low) v = low;
    if (v > high) v = high;
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int64_t DistanceSquared(WindowPosition p, const Rect& r) {
    // Right and Bottom count as one past the last pixel: with Left 0 and Right 1920, a point at
    // 1925 gives dx = 6.
    const int64_t dx = p.Left < r.Left ? int64_t{r.Left} - p.Left : p.Left >= r.Right ? int64_t{p.Left} - r.Right + 1 : 0;
    const int64_t dy = p.Top < r.Top ? int64_t{r.Top} - p.Top : p.Top >= r.Bottom ? int64_t{p.Top} - r.Bottom + 1 : 0;
    return dx * dx + dy * dy;
}

}  // namespace

WindowPosition KeepReachable(WindowPosition saved, const std::vector<Rect>& monitors, int windowWidth) {
    if (monitors.empty()) return saved;
    for (const Rect& monitor : monitors)
        if (Within(saved, LimitsOn(monitor, windowWidth))) return saved;
    const Rect* nearest = &monitors.front();
    for (const Rect& monitor : monitors)
        if (DistanceSquared(saved, monitor) < DistanceSquared(saved, *nearest)) nearest = &monitor;
    const Limits limits = LimitsOn(*nearest, windowWidth);
    return {Clamp(saved.Left, limits.MinLeft, limits.MaxLeft), Clamp(saved.Top, limits.MinTop, limits.MaxTop)};
}

}  // namespace tokivu
