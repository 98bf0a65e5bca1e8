#pragma once

#include "window/zoom_choice.h"

class QScreen;

namespace tokivu {

// Makes one window pixel one screen pixel: Qt's own high-DPI scaling would
// stretch the frame by a fraction (1.5 at 144 dpi) and blur or wobble it;
// the clock's whole-number zoom takes its place. Call before the application
// object exists. A scale asked of Qt through QT_SCALE_FACTOR is remembered
// and counts toward the automatic zoom instead.
void UseScreenPixels();

// The density of a screen, with the scale UseScreenPixels took from Qt.
ScreenDensity DensityOf(const QScreen& screen);

}  // namespace tokivu
