/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes on a local socket pair: the handler writes a byte to
 * one end, and the other end is either peeked at by StopSignalCame or drained by a notifier that
 * calls the callback. CatchStopSignals must run first; if the pair cannot be made, no handler is
 * installed and the other two do nothing.
 */
#include "app/stop_signals.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace tokivu {

namespace {
// [0] is written by the signal handler, [1] read on the event loop.
int signalSocket[2] = {-1, -1};

void OnSignal(int) {
    // write can change errno, so it is put back for the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(signalSocket[0], &byte, 1);
    errno = saved;
}
}  // namespace

void CatchStopSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0) return;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool StopSignalCame() {
    if (signalSocket[1] < 0) return false;
    pollfd waiting{signalSocket[1], POLLIN, 0};
    // A zero timeout only peeks: the byte stays unread, so a notifier made later still fires for
    // it.
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

void OnStopSignal(QObject* context, std::function<void()> onStop) {
    if (signalSocket[1] < 0) return;
    auto* notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onStop = std::move(onStop)] {
        char bytes[16];
        // The socket is non-blocking, so this drains every pending byte and stops at EAGAIN;
        // several signals give one call.
        while (::read(signalSocket[1], bytes, sizeof bytes) > 0) {
        }
        onStop();
    });
}

}  // namespace tokivu
