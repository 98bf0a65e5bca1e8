#pragma once

#include "core/clock_constants.h"

namespace tokivu {

// What the desktop says about a screen's pixel density. Unknown values are 0.
struct ScreenDensity {
    double PhysicalDpi = 0;       // from the monitor's reported size
    double DevicePixelRatio = 0;  // a scale the platform or QT_SCALE_FACTOR asks for
    double FontDpi = 0;           // the desktop's font setting (Xft.dpi on X11)
};

// The zoom a first start takes on that screen: 3 from about 264 dpi, 2 from
// about 168 dpi, otherwise 1. A device-pixel ratio counts as 96 dpi times it.
int AutomaticZoom(const ScreenDensity& screen);

}  // namespace tokivu
