/*
 * Keeps a saved window corner reachable on the current monitors. A corner within any monitor's
 * limits is returned unchanged; otherwise it is clamped to the limits of the monitor nearest to
 * it. All limit arithmetic is done in 64 bits.
 */
#include "window/window_placement.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tokivu {

namespace {

struct Limits {
    int64_t MinLeft, MaxLeft, MinTop, MaxTop;
};

// The left limit lets the window hang past the monitor's left edge by its width less VisibleEdge.
Limits LimitsOn(const Rect& monitor, int windowWidth) {
    return {int64_t{monitor.Left} + VisibleEdge - windowWidth, int64_t{monitor.Right} - VisibleEdge,
            int64_t{monitor.Top} + MinTop, int64_t{monitor.Bottom} - VisibleEdge};
}

bool Within(Point p, const Limits& l) {
    return p.X >= l.MinLeft && p.X <= l.MaxLeft && p.Y >= l.MinTop && p.Y <= l.MaxTop;
}

// The low bound first: on a monitor narrower than the window the high one wins.
int Clamp(int value, int64_t low, int64_t high) {
    int64_t v = value;
    if (v < low) v = low;
    if (v > high) v = high;
    // Narrowing to the int range keeps the cast defined when a limit lies outside int.
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int64_t DistanceSquared(Point p, const Rect& r) {
    // Right and Bottom are exclusive: X equal to Right is 1 away, X = Left - 5 is 5 away, and a
    // point inside is 0 away.
    const int64_t dx = p.X < r.Left ? int64_t{r.Left} - p.X : p.X >= r.Right ? int64_t{p.X} - r.Right + 1 : 0;
    const int64_t dy = p.Y < r.Top ? int64_t{r.Top} - p.Y : p.Y >= r.Bottom ? int64_t{p.Y} - r.Bottom + 1 : 0;
    return dx * dx + dy * dy;
}

}  // namespace

Point KeepReachable(Point saved, const std::vector<Rect>& monitors, int windowWidth) {
    if (monitors.empty()) return saved;
    for (const Rect& monitor : monitors)
        if (Within(saved, LimitsOn(monitor, windowWidth))) return saved;
    const Rect* nearest = &monitors.front();
    for (const Rect& monitor : monitors)
        if (DistanceSquared(saved, monitor) < DistanceSquared(saved, *nearest)) nearest = &monitor;
    const Limits limits = LimitsOn(*nearest, windowWidth);
    return {Clamp(saved.X, limits.MinLeft, limits.MaxLeft), Clamp(saved.Y, limits.MinTop, limits.MaxTop)};
}

}  // namespace tokivu
