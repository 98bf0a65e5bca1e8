/*
 * Creates the test-only repeatable run from environment variables and ties it to the window's
 * ticks, stepping the time and counting ticks until the set count is reached.
 */
#include "app/scripted_run.h"

#include <QByteArray>
#include <cstdio>

namespace tokivu {

std::unique_ptr<ScriptedRun> ScriptedRun::FromEnvironment() {
    const QByteArray start = qgetenv("TOKIVU_TEST_TIME");
    int startMs = 0;
    // An unset or unreadable time gives no run; an unset seed becomes 1, and an unset tick count
    // reads as 0.
    if (start.isEmpty() || !ParseTimeOfDay(start.toStdString(), startMs)) return nullptr;
    const QByteArray seed = qgetenv("TOKIVU_TEST_SEED");
    return std::make_unique<ScriptedRun>(startMs, seed.isEmpty() ? 1u : seed.toUInt(),
                                         qEnvironmentVariableIntValue("TOKIVU_TEST_TICKS"));
}

void ScriptedRun::Follow(ClockWindow& window) {
    // The time moves on after each tick, as in the frame tool.
    QObject::connect(&window, &ClockWindow::Ticked, &window, [this, &window] {
        time_.Step();
        ++ticks_;
        // The count is raised before the comparison, so it is at least 1 here and a limit of 0
        // never stops the ticking.
        if (ticks_ != ticksLeft_) return;
        window.StopTicking();
        std::printf("tokivu: stopped after %d ticks\n", ticks_);
        std::fflush(stdout);
    });
}

}  // namespace tokivu
