#include <QApplication>
#include <QSessionManager>

#include "app/clock_window.h"
#include "app/close_signals.h"
#include "app/error_box.h"

int main(int argc, char* argv[]) {
    // On a Wayland session prefer X11 (XWayland): Wayland gives a client no
    // stay-on-top, no global position to save and only partial masks.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tokivu::ApplicationTitle));

    tokivu::ClockWindow window;
    tokivu::CloseOnTerminationSignals(window);
    // A desktop that logs out may end the program without closing its window:
    // keep the settings then too.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { tokivu::RunHandler([&] { window.SaveSettings(); }); });
    tokivu::RunHandler([&] { window.Start(); });
    const int status = QApplication::exec();
    tokivu::RunHandler([&] { window.SaveAndStop(); });
    return status;
}
