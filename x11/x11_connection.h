#pragma once
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tokivu {

// The toolkit's own X connection; null off X11 and once the connection broke.
xcb_connection_t* X11Connection();

// The atom of a name, or XCB_ATOM_NONE when the server gives none.
xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name);

// The root window of the screen a window is on; none if the server does not say.
std::optional<xcb_window_t> X11Root(xcb_connection_t* connection, xcb_window_t window);

// A request about a window to the window manager: a client message of five
// numbers to the root window, as the desktop's conventions ask; flushed.
// A request names its source as an application (1) where it has one.
inline constexpr uint32_t FromApplication = 1;
void SendToWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                         xcb_atom_t type, const std::array<uint32_t, 5>& data);

// A reply the X library allocated, freed with its owner.
template <class Reply>
using X11Reply = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
X11Reply<Reply> TakeReply(Reply* reply) {
    return X11Reply<Reply>(reply, &std::free);
}

}  // namespace tokivu
