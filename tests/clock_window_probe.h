#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include "window/clock_window.h"

namespace tokivu {

// What the window tests may see of a window beyond its public face.
class ClockWindowProbe {
public:
    explicit ClockWindowProbe(ClockWindow& window) : window_(window) {}

    bool ClickPauseRunning() const { return window_.clickPause_.isActive(); }

    // Handles events until a panel click's pause has ended (a generous ceiling
    // for a loaded machine); false if it never did.
    bool AwaitClickPauseEnd() {
        QElapsedTimer waited;
        waited.start();
        while (ClickPauseRunning() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return !ClickPauseRunning();
    }

private:
    ClockWindow& window_;
};

}  // namespace tokivu
