#pragma once
#include <functional>

class QObject;

namespace tokivu {

// SIGTERM, SIGINT and SIGHUP, caught from the first instruction of the
// program on and handed to the event loop, so that none is lost however
// early it comes: one that arrives before the loop runs waits for it.
void CatchStopSignals();

// Whether a stop signal came that no event loop has taken yet: for waits
// before the event loop runs.
bool StopSignalCame();

// Calls `onStop` on the event loop for each stop signal, from now on and for
// any that came since CatchStopSignals. `context` owns the connection.
void OnStopSignal(QObject* context, std::function<void()> onStop);

}  // namespace tokivu
