#pragma once
#include <functional>

class QWidget;

namespace tokivu {

// Runs `then` once, when the window's first frame is on the screen: from the
// event loop right after the window's first paint, so that the paint reaches
// the display first - or after `latestMs` if no paint comes (a window the
// desktop never maps). What the first frame does not need waits for this.
void AfterFirstFrame(QWidget& window, std::function<void()> then, int latestMs = 2000);

}  // namespace tokivu
