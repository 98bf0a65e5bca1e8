#include "x11/window_manager_move.h"

#include "x11/x11_connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace tokivu {

namespace {
// _NET_WM_MOVERESIZE's actions.
constexpr uint32_t MoveAction = 8;
constexpr uint32_t CancelAction = 11;

// The window a window's _NET_SUPPORTING_WM_CHECK names; none when it names
// none or the window is gone.
std::optional<xcb_window_t> CheckWindowOf(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t check) {
    const auto reply = TakeReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}
}  // namespace

std::unique_ptr<WindowManagerMove> WindowManagerMove::ForWindow(const QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return nullptr;
    const std::optional<xcb_window_t> root = X11Root(connection, id);
    if (!root) return nullptr;
    auto move = std::unique_ptr<WindowManagerMove>(new WindowManagerMove(connection, id, *root));
    move->moveResizeAtom_ = X11Atom(connection, "_NET_WM_MOVERESIZE");
    move->supportedAtom_ = X11Atom(connection, "_NET_SUPPORTED");
    move->checkAtom_ = X11Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    return move;
}

WindowManagerMove::WindowManagerMove(xcb_connection_t* connection, uint32_t window, uint32_t root)
    : connection_(connection), window_(window), root_(root) {}

bool WindowManagerMove::WindowManagerMovesWindows() {
    // Asked at each move: a window manager may start, end or be replaced while the clock runs.
    // One that ended, even by a crash, leaves its properties on the root behind,
    // but not its check window, which names itself while it lives.
    const std::optional<xcb_window_t> checkWindow = CheckWindowOf(connection_, root_, checkAtom_);
    if (!checkWindow || CheckWindowOf(connection_, *checkWindow, checkAtom_) != checkWindow) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, supportedAtom_, XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    if (!reply) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
    bool supported = false;
    for (int i = 0; i < count && !supported; ++i) supported = atoms[i] == moveResizeAtom_;
    std::free(reply);
    return supported;
}

bool WindowManagerMove::Start(QPoint grabbedAt) {
    if (moveResizeAtom_ == XCB_ATOM_NONE || !WindowManagerMovesWindows()) return false;
    // The window manager takes the pointer only once the window lets it go.
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    Send(grabbedAt, MoveAction);
    return true;
}

void WindowManagerMove::Cancel() { Send({}, CancelAction); }

void WindowManagerMove::Send(QPoint at, uint32_t action) {
    SendToWindowManager(connection_, root_, window_, moveResizeAtom_,
                        {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y()), action,
                         action == MoveAction ? uint32_t{XCB_BUTTON_INDEX_1} : 0u, FromApplication});
}

}  // namespace tokivu
