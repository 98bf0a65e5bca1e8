#include "channel/channel_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "channel/terminal_output.h"

namespace tokivu {

namespace {
// The length in front of a frame.
constexpr std::size_t FrameHeaderBytes = 4;
// Never more than one frame of the largest size is held.
constexpr std::size_t LargestFrameBytes = FrameHeaderBytes + MaxPayloadBytes;
}  // namespace

// One accepted connection: its request as it comes, then its reply as it goes.
struct ChannelServer::Connection {
    int Fd = -1;
    // The parent of its notifiers and timer, so that they go together.
    QObject* Watchers = nullptr;
    QSocketNotifier* Readable = nullptr;
    QSocketNotifier* Writable = nullptr;
    QTimer* Cut = nullptr;
    std::string Received;
    std::string Unsent;
    bool Answered = false;
    // Told apart from a later one that reuses its memory.
    std::uint64_t Serial = 0;
};

ChannelServer::ChannelServer(const std::string& socketPath, const ChannelCommands& commands)
    : path_(socketPath), commands_(commands) {
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (listener_ < 0) {
            if (!Listen()) retry_.start();
            return;
        }
        waiting_->setEnabled(true);
        AcceptWaiting();
    });
    if (path_.empty()) return;
    if (!Listen()) {
        PrintError(QString::fromStdString("later starts cannot reach this clock: cannot listen at " + path_ +
                                          ": " + std::strerror(errno)));
        path_.clear();
    }
}

ChannelServer::~ChannelServer() {
    Close();
    // Before what they report to is gone.
    for (const std::unique_ptr<Connection>& connection : std::exchange(held_, {})) {
        delete connection->Watchers;
        ::close(connection->Fd);
    }
}

void ChannelServer::Close() {
    if (closed_) return;
    closed_ = true;
    retry_.stop();
    StopListening();
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool ChannelServer::Listen() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    path_.copy(address.sun_path, path_.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket left by a killed clock, or by this one's listening that ended:
    // this process holds the channel, so the place is its own.
    ::unlink(path_.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    listener_ = fd;
    waiting_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(waiting_, &QSocketNotifier::activated, this, [this] { AcceptWaiting(); });
    return true;
}

void ChannelServer::StopListening() {
    // It may be reporting right now: it goes once it has.
    if (waiting_) {
        waiting_->setEnabled(false);
        std::exchange(waiting_, nullptr)->deleteLater();
    }
    if (listener_ >= 0) ::close(std::exchange(listener_, -1));
}

void ChannelServer::AcceptWaiting() {
    while (listener_ >= 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (held_.size() >= MaxConnections) DropOldest();
            Serve(fd);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED: continue;
        case EAGAIN: return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // Out of descriptors or memory: room is made, or the connection
            // waits in the queue a moment rather than the listening ending.
            if (DropOldest()) continue;
            waiting_->setEnabled(false);
            retry_.start();
            return;
        default:
            // The listening socket itself failed: a new one takes its place.
            PrintError(QString::fromStdString("the channel's socket failed (" +
                                              std::string(std::strerror(errno)) + "): listening again"));
            StopListening();
            if (!Listen()) retry_.start();
            return;
        }
    }
}

void ChannelServer::Serve(int fd) {
    auto owned = std::make_unique<Connection>();
    Connection* connection = owned.get();
    connection->Fd = fd;
    connection->Serial = ++served_;
    connection->Watchers = new QObject(this);
    connection->Readable = new QSocketNotifier(fd, QSocketNotifier::Read, connection->Watchers);
    connection->Writable = new QSocketNotifier(fd, QSocketNotifier::Write, connection->Watchers);
    connection->Writable->setEnabled(false);
    // A sender that stays silent, or reads no reply, is not kept waiting on forever.
    connection->Cut = new QTimer(connection->Watchers);
    connection->Cut->setSingleShot(true);
    held_.push_back(std::move(owned));
    connect(connection->Readable, &QSocketNotifier::activated, this,
            [this, connection] { Receive(connection); });
    connect(connection->Writable, &QSocketNotifier::activated, this,
            [this, connection] { SendRest(connection); });
    connect(connection->Cut, &QTimer::timeout, this, [this, connection] { LetGo(connection); });
    connection->Cut->start(RequestWaitMs);
}

void ChannelServer::Receive(Connection* connection) {
    std::string& received = connection->Received;
    ReceivedFrame frame;
    for (;;) {
        char chunk[4096];
        const std::size_t room = std::min(sizeof chunk, LargestFrameBytes - received.size());
        const ssize_t count = ::read(connection->Fd, chunk, room);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // Gone before its request was whole.
        if (count <= 0) return LetGo(connection);
        received.append(chunk, static_cast<std::size_t>(count));
        frame = FirstFrame(received);
        if (frame.Is != ReceivedFrame::State::Incomplete) break;
    }
    // One request a connection: what follows it is not read.
    connection->Readable->setEnabled(false);
    connection->Answered = true;
    const std::optional<ChannelRequest> request =
        frame.Is == ReceivedFrame::State::Complete ? DecodeRequest(frame.Payload) : std::nullopt;
    const std::uint64_t serial = connection->Serial;
    const ChannelReply reply = request ? commands_.Run(*request)
                               : frame.Is == ReceivedFrame::State::TooLarge
                                   ? ChannelReply::Failed("the request is too long")
                                   : ChannelReply::Failed("not a request this clock understands");
    // A command that let events run may have seen the connection let go meanwhile.
    if (std::none_of(held_.begin(), held_.end(), [&](const auto& c) { return c->Serial == serial; })) return;
    connection->Unsent = EncodeReply(reply);
    connection->Received = {};
    SendRest(connection);
}

void ChannelServer::SendRest(Connection* connection) {
    std::string& unsent = connection->Unsent;
    while (!unsent.empty()) {
        const ssize_t count =
            ::send(connection->Fd, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            connection->Writable->setEnabled(true);
            return;
        }
        if (count < 0) break;  // the sender is gone: nothing more to say to it
        unsent.erase(0, static_cast<std::size_t>(count));
    }
    // All said, then closed.
    LetGo(connection);
}

bool ChannelServer::DropOldest() {
    if (held_.empty()) return false;
    auto oldest = std::find_if(held_.begin(), held_.end(), [](const auto& c) { return !c->Answered; });
    if (oldest == held_.end()) oldest = held_.begin();
    LetGo(oldest->get());
    return true;
}

void ChannelServer::LetGo(Connection* connection) {
    const auto gone = std::find_if(held_.begin(), held_.end(), [&](const std::unique_ptr<Connection>& c) {
        return c.get() == connection;
    });
    if (gone == held_.end()) return;
    // Its watchers may be reporting right now: they fall silent, and go
    // once they have. Its descriptor is free at once.
    connection->Cut->stop();
    connection->Readable->setEnabled(false);
    connection->Writable->setEnabled(false);
    for (QObject* watcher : connection->Watchers->children()) watcher->blockSignals(true);
    connection->Watchers->deleteLater();
    ::close(connection->Fd);
    held_.erase(gone);
}

}  // namespace tokivu
