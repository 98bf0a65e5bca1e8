// Times a program's start on an X display: from the moment it is spawned to
// the moment its first frame is on the screen - a window of its own (by
// _NET_WM_PID) at least 64 x 64 pixels, mapped, with at least half of three
// sampled rows no longer showing the root window's colour. The screen is
// sampled every millisecond once the window maps; a window without a
// background shows the root beneath it until its program draws.
//
// Prints "<first frame ms> <window mapped ms>", then ends the program with
// SIGTERM and waits for it. Exit status 1 when no frame shows in time.
// Usage: tokivu-first-frame-timer [--timeout SECONDS] -- PROGRAM [ARGUMENTS...]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// Passed to posix_spawn so the program inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int SmallestWindow = 64;

// xcb replies are allocated with malloc and released with free.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// One per direct child of the root created since watching began; Ours is cached once the property
// answers.
struct Candidate {
    int Width = 0;
    int Height = 0;
    std::optional<bool> Ours;  // unknown until its _NET_WM_PID is set
    bool Mapped = false;
};

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// Gives nullopt while the property is absent or shorter than 4 bytes, so the caller asks again on
// a later pass.
std::optional<bool> OwnedBy(xcb_connection_t* x, xcb_window_t window, xcb_atom_t pidAtom, pid_t pid) {
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    uint32_t value;
    std::memcpy(&value, xcb_get_property_value(reply.get()), 4);
    return static_cast<pid_t>(value) == pid;
}

// Pixels of one row of the window that differ from the root's colour; -1 while it cannot be read.
int ChangedPixels(xcb_connection_t* x, xcb_window_t window, int width, int y, uint32_t rootColour) {
    Owned<xcb_get_image_reply_t> image(
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, static_cast<int16_t>(y),
                                          static_cast<uint16_t>(width), 1, ~0u),
                            nullptr),
        &std::free);
    // Gives -1 when the request fails or the image is shallower than 24 bits or shorter than 4
    // bytes a pixel.
    if (!image || image->depth < 24 || xcb_get_image_data_length(image.get()) < width * 4) return -1;
    const uint8_t* pixels = xcb_get_image_data(image.get());
    int changed = 0;
    for (int i = 0; i < width; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels + i * 4, 4);
        // Only the low 24 bits are compared, as RootColour keeps only those.
        if ((pixel & 0xffffffu) != rootColour) ++changed;
    }
    return changed;
}

// The root colour is taken from one pixel, the root's bottom-right corner; 0 when it cannot be
// read.
uint32_t RootColour(xcb_connection_t* x, const xcb_screen_t* screen) {
    Owned<xcb_get_image_reply_t> image(
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          static_cast<int16_t>(screen->width_in_pixels - 1),
                                          static_cast<int16_t>(screen->height_in_pixels - 1), 1, 1, ~0u),
                            nullptr),
        &std::free);
    uint32_t pixel = 0;
    if (image && xcb_get_image_data_length(image.get()) >= 4)
        std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xffffffu;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    double timeoutSeconds = 30;
    int first = 1;
    // Options are read only before "--"; a --timeout that atof cannot read gives 0, and the loop
    // ends at once with exit status 1.
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first)
        if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc)
            timeoutSeconds = std::atof(argv[++first]);
    // first stops at "--", so there must be a program name after it.
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--timeout SECONDS] -- PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_atom_t pidAtom = Atom(x, "_NET_WM_PID");
    const uint32_t rootColour = RootColour(x, screen);
    // SubstructureNotify on the root reports each new top-level window; flushed before the spawn
    // so none the program makes is missed.
    const uint32_t watchChildren = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &watchChildren);
    xcb_flush(x);

    // Taken before the spawn, so both times include starting the process.
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    // The program path is used as given, not searched in PATH; argv's terminating null ends the
    // child's list.
    if (posix_spawn(&pid, argv[first + 1], nullptr, nullptr, argv + first + 1, environ) != 0) {
        std::perror(argv[first + 1]);
        return 2;
    }
    std::map<xcb_window_t, Candidate> windows;
    std::optional<double> mappedMs;
    std::optional<double> frameMs;
    while (!frameMs && MsSince(start) < timeoutSeconds * 1000) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            // Masking off 0x80 treats events sent by other clients like real ones.
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent != screen->root) break;
                const uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(x, created->window, XCB_CW_EVENT_MASK, &watch);
                // It may have been mapped before it was watched.
                Owned<xcb_get_window_attributes_reply_t> attributes(
                    xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, created->window),
                                                    nullptr),
                    &std::free);
                // Ours starts unknown, since the property may not be set yet when the window is
                // created.
                windows[created->window] =
                    Candidate{created->width, created->height, std::nullopt,
                              attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED};
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                if (auto found = windows.find(configured->window); found != windows.end()) {
                    found->second.Width = configured->width;
                    found->second.Height = configured->height;
                }
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (auto found = windows.find(mapped->window); found != windows.end())
                    found->second.Mapped = true;
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* unmapped = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                if (auto found = windows.find(unmapped->window); found != windows.end())
                    found->second.Mapped = false;
                break;
            }
            case XCB_DESTROY_NOTIFY:
                // A reused window ID is tracked afresh by its next CreateNotify.
                windows.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
                break;
            default: break;
            }
            std::free(event);
        }
        for (auto& [window, candidate] : windows) {
            if (!candidate.Mapped || candidate.Width < SmallestWindow || candidate.Height < SmallestWindow)
                continue;
            // Asked only while unknown, so a known answer costs no round trip.
            if (!candidate.Ours) candidate.Ours = OwnedBy(x, window, pidAtom, pid);
            if (!candidate.Ours || !*candidate.Ours) continue;
            // Set on the first pass that finds one of its own windows mapped and large enough, so
            // it lags the map by up to one pass.
            if (!mappedMs) mappedMs = MsSince(start);
            int changed = 0;
            // Rows at a quarter, half and three quarters of the height; one unreadable row
            // abandons this window until the next pass.
            for (int quarter = 1; quarter <= 3; ++quarter) {
                const int row =
                    ChangedPixels(x, window, candidate.Width, candidate.Height * quarter / 4, rootColour);
                changed = row < 0 ? -1 : changed + row;
                if (changed < 0) break;
            }
            // Half of the three rows: at width 100, 300 pixels are sampled and at least 150 must
            // differ.
            if (changed >= 0 && changed * 2 >= candidate.Width * 3) {
                frameMs = MsSince(start);
                break;
            }
        }
        // A broken connection ends the wait and counts as no frame.
        if (xcb_connection_has_error(x)) break;
        // Sleeps 1 ms between passes while no frame has shown.
        if (!frameMs) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The program is ended and reaped whether or not a frame showed.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    if (!frameMs) {
        std::fprintf(stderr, "%s: no frame within %.0f s\n", argv[first + 1], timeoutSeconds);
        return 1;
    }
    std::printf("%.1f %.1f\n", *frameMs, mappedMs.value_or(*frameMs));
    return 0;
}
