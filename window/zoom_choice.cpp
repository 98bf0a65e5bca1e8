#include "window/zoom_choice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tokivu {

namespace {

// The density a desktop at scale 1 is drawn for.
constexpr double BaseDpi = 96;

struct ZoomStep {
    int FromDpi;
    int Zoom;
};

// The smallest density of each zoom, densest first; 168 and 264 are 1.75 and
// 2.75 times 96, half-way between the whole-number scales.
constexpr std::array<ZoomStep, 2> ZoomSteps{{{264, 3}, {168, 2}}};

// A monitor that reports no size gives an infinite or undefined density.
double Usable(double dpi) { return std::isfinite(dpi) && dpi > 0 ? dpi : 0; }

}  // namespace

int AutomaticZoom(const ScreenDensity& screen) {
    const double dpi = std::max(
        {Usable(screen.PhysicalDpi), Usable(screen.DevicePixelRatio) * BaseDpi, Usable(screen.FontDpi)});
    // "About": a size in whole millimetres puts 168 dpi a little either side.
    const long rounded = std::lround(dpi);
    for (const ZoomStep& step : ZoomSteps)
        if (rounded >= step.FromDpi) return step.Zoom;
    return MinZoom;
}

}  // namespace tokivu
