/*
 * Swaps Qt's message handler for one that holds every non-fatal message and turns a fatal one into
 * a single explanatory line and exit status 1; the destructor restores the previous handler and
 * replays the held messages as warnings.
 */
#include "app/display_check.h"

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "channel/terminal_output.h"

namespace tokivu {

namespace {
std::vector<QString>& HeldMessages() {
    static std::vector<QString> held;
    return held;
}

QString WhyNoDisplay() {
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (x11.isEmpty() && wayland.isEmpty())
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set; run it in a desktop session");
    // When both variables are set, DISPLAY is the one named.
    if (!x11.isEmpty()) return "the display '" + QString::fromLocal8Bit(x11) + "' cannot be reached";
    return "the Wayland display '" + QString::fromLocal8Bit(wayland) +
           "' cannot be used (the Qt Wayland platform plugin, qt6-wayland, may be missing)";
}

void HoldOrFail(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        HeldMessages().push_back(message);
        return;
    }
    PrintError("no display to show the clock on: " + WhyNoDisplay());
    // _Exit ends the process at once, running no destructors or atexit handlers, so Qt's own abort
    // never follows.
    std::_Exit(ExitFailure);
}
}  // namespace

DisplayCheck::DisplayCheck() : previous_(qInstallMessageHandler(HoldOrFail)) {}

DisplayCheck::~DisplayCheck() {
    qInstallMessageHandler(previous_);
    // Sent through the restored handler, so they print as they would have without the check.
    for (const QString& message : HeldMessages()) qWarning().noquote() << message;
    HeldMessages().clear();
}

}  // namespace tokivu
