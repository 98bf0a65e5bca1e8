#pragma once
#include <vector>

#include "core/point.h"
#include "core/rect.h"

namespace tokivu {

// The window may hang off a monitor, but keeps enough of itself on it to be
// grabbed again: at least VisibleEdge pixels across and down, and its top no
// higher than MinTop above the monitor's. A position that is reachable on any
// monitor stays as it is; any other is brought onto the monitor nearest to it.
// Without monitors the position stays as it is.
// Positions are the window's top-left corner.
Point KeepReachable(Point saved, const std::vector<Rect>& monitors, int windowWidth);

inline constexpr int VisibleEdge = 40;
inline constexpr int MinTop = -18;

}  // namespace tokivu
