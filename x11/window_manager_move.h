#pragma once
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace tokivu {

// Hands a move of an X11 window to the window manager, which then follows the
// pointer until the button is let go (_NET_WM_MOVERESIZE), and takes it back
// when the button was let go before the window manager took the pointer.
class WindowManagerMove {
public:
    // Null when the window is not on an X11 display.
    static std::unique_ptr<WindowManagerMove> ForWindow(const QWidget& window);

    // Asks the window manager to move the window with the pointer while the
    // left button is held, keeping under the pointer the window point that was
    // under it at `grabbedAt` (screen pixels). False when no window manager
    // that moves windows for them is running: the caller follows the pointer then.
    bool Start(QPoint grabbedAt);
    // Ends a move that the window manager may take only after the button was
    // let go, and would then run with no button held.
    void Cancel();

private:
    WindowManagerMove(xcb_connection_t* connection, uint32_t window, uint32_t root);
    bool WindowManagerMovesWindows();
    void Send(QPoint at, uint32_t action);

    xcb_connection_t* connection_;
    uint32_t window_;
    uint32_t root_;
    uint32_t moveResizeAtom_ = 0;
    uint32_t supportedAtom_ = 0;
    uint32_t checkAtom_ = 0;
};

}  // namespace tokivu
