/*
 * Sets the window's _NET_WM_STATE and _NET_WM_DESKTOP properties directly, merging the new states
 * into those the window already carries. It also asks the window manager, by a client message, to
 * move the window to the workspace the root names as current.
 */
#include "x11/workspace_hints.h"

#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "x11/x11_connection.h"

namespace tokivu {

namespace {
// _NET_WM_DESKTOP's value for every workspace.
constexpr uint32_t EveryWorkspace = 0xFFFFFFFF;

// Reads up to 1024 atoms of an atom-typed property. A missing property, another type or another
// format gives an empty list, and the caller then starts from no states.
std::vector<xcb_atom_t> AtomsOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const auto reply = TakeReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is counted in bytes, four per atom.
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}
}  // namespace

void HintWorkspacesAndTaskbar(const QWidget& window, bool onEveryWorkspace) {
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return;
    const xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states = AtomsOf(connection, id, state);
    std::vector<const char*> wanted{"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    if (onEveryWorkspace) wanted.push_back("_NET_WM_STATE_STICKY");
    for (const char* name : wanted) {
        const xcb_atom_t atom = X11Atom(connection, name);
        // An atom already in the list is not added a second time, and a name that gives no atom is
        // left out.
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    // Writing back the merged list keeps the states that were already there and adds only the
    // missing ones.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    const xcb_atom_t desktop = X11Atom(connection, "_NET_WM_DESKTOP");
    if (onEveryWorkspace) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &EveryWorkspace);
    } else {
        // The window manager puts it on the workspace shown when it appears.
        xcb_delete_property(connection, id, desktop);
    }
    xcb_flush(connection);
}

void MoveToCurrentWorkspace(const QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0) return;
    const std::optional<xcb_window_t> root = X11Root(connection, id);
    if (!root) return;
    const xcb_atom_t current = X11Atom(connection, "_NET_CURRENT_DESKTOP");
    const auto reply = TakeReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, *root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // When the root names no current workspace, the window stays where it is.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return;
    const uint32_t workspace = *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));

    // The move is sent as a request to the window manager instead of being written into the
    // window's property.
    SendToWindowManager(connection, *root, id, X11Atom(connection, "_NET_WM_DESKTOP"),
                        {workspace, FromApplication, 0, 0, 0});
}

}  // namespace tokivu
