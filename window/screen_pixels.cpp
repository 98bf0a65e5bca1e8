/*
 * Takes Qt's own scaling out of the process before the application starts, and keeps the scale
 * that was asked for in one file-wide value that DensityOf folds into each screen's density.
 */
#include "window/screen_pixels.h"

#include <QScreen>
#include <QtGlobal>

namespace tokivu {

namespace {
double requestedScale = 1;
}  // namespace

void UseScreenPixels() {
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    // An unset, unreadable, zero or negative value leaves the scale at 1.
    if (ok && scale > 0) requestedScale = scale;
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

ScreenDensity DensityOf(const QScreen& screen) {
    return {screen.physicalDotsPerInch(), requestedScale * screen.devicePixelRatio(),
            screen.logicalDotsPerInch()};
}

}  // namespace tokivu
