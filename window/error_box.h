#pragma once
#include <exception>
#include <functional>
#include <string>

class QWidget;

namespace tokivu {

// Shows an error that ended an event handler: a box titled with the
// application title, the message, a stop icon and OK. Tests replace it.
using ErrorReporter = std::function<void(const std::string& message)>;
void SetErrorReporter(ErrorReporter reporter);
void ReportError(const std::string& message);
// The same box over the given window, but without waiting for it: the window
// goes on (the clock ticks) while the box is open. Tests replace it too.
void ShowErrorOver(QWidget& window, const std::string& message);

// Runs one event handler; an error ends it at the failing step, is shown,
// and the program carries on.
template <class Handler>
void RunHandler(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
}

}  // namespace tokivu
