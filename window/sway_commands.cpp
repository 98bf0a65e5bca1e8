/*
 * Sends one command to sway over its Unix socket and judges the answer. RunSwayCommandOn connects
 * to the path in SWAYSOCK and frames the command with sway's header and a criterion naming the
 * window. It sends the message whole, then reads the answer's header and the number of bytes that
 * header names.
 */
#include "window/sway_commands.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <cstring>

namespace tokivu {

namespace {
// sway's messages: a magic text, the payload's length and the message's
// type, both 32 bits in the machine's order, then the payload.
constexpr std::string_view Magic = "i3-ipc";
constexpr uint32_t RunCommand = 0;
// The magic text's 6 bytes plus two 32-bit numbers.
constexpr size_t HeaderBytes = 14;
constexpr int AnswerWaitMs = 1000;
// A longer answer is not sway's to this command.
constexpr uint32_t LongestAnswer = 64 * 1024;

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    // Closes the descriptor on every return path; a failed socket() leaves -1, which is skipped.
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

bool SendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE; a short
        // send continues where it stopped.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ReadExactly(int fd, char* into, size_t bytes) {
    for (size_t got = 0; got < bytes;) {
        pollfd ready{fd, POLLIN, 0};
        // Each wait for more bytes is bounded by AnswerWaitMs, not the whole read; a timeout, a
        // poll error or a closed connection (read returns 0) fails.
        if (poll(&ready, 1, AnswerWaitMs) <= 0) return false;
        const ssize_t n = read(fd, into + got, bytes - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool SwayRuns() { return !qEnvironmentVariableIsEmpty("SWAYSOCK"); }

bool RunSwayCommandOn(uint32_t windowId, const std::string& command) {
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    // The path must leave room for the terminating zero that the zeroed address supplies.
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Fd() < 0 ||
        connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;

    // Example: window 42 with "move position 10 20" gives the payload "[id=42] move position 10
    // 20", 27 bytes, the header's first number.
    const std::string payload = "[id=" + std::to_string(windowId) + "] " + command;
    std::string message(Magic);
    const std::array<uint32_t, 2> header{static_cast<uint32_t>(payload.size()), RunCommand};
    message.append(reinterpret_cast<const char*>(header.data()), sizeof header);
    message += payload;
    if (!SendAll(socket.Fd(), message)) return false;

    // Waited for: sway drops a command whose sender is gone before it is read.
    std::array<char, HeaderBytes> answerHeader{};
    if (!ReadExactly(socket.Fd(), answerHeader.data(), answerHeader.size())) return false;
    if (std::string_view(answerHeader.data(), Magic.size()) != Magic) return false;
    uint32_t length = 0;
    std::memcpy(&length, answerHeader.data() + Magic.size(), sizeof length);
    // Checked before allocating, so a corrupt length cannot ask for a huge buffer.
    if (length > LongestAnswer) return false;
    std::string answer(length, '\0');
    if (!ReadExactly(socket.Fd(), answer.data(), answer.size())) return false;
    // One result per command: [{"success": true}, ...].
    return answer.find("\"success\": false") == std::string::npos &&
           answer.find("\"success\":false") == std::string::npos;
}

}  // namespace tokivu
