#pragma once
#include <QtGlobal>

namespace tokivu {

// While it lives, a toolkit that can open no display (no DISPLAY nor
// WAYLAND_DISPLAY, a display that cannot be reached, no platform plugin for
// it) ends the program with one line saying so and exit status 1, instead of
// Qt's abort and its advice to reinstall. Toolkit messages meanwhile are held
// back, and shown when it ends without such a failure. Guards the creation of
// the QApplication.
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

private:
    QtMessageHandler previous_;
};

}  // namespace tokivu
