#include "channel/channel_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "channel/terminal_output.h"

namespace tokivu {

namespace {
// The length in front of a frame.
constexpr qint64 FrameHeaderBytes = 4;
}  // namespace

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
    for (const Held& held : std::exchange(held_, {})) delete held.Connection;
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
    auto* connection = new QLocalSocket(this);
    if (!connection->setSocketDescriptor(fd)) {
        ::close(fd);
        delete connection;
        return;
    }
    held_.push_back({connection, false});
    connect(connection, &QObject::destroyed, this, [this](QObject* gone) { Forget(gone); });
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    // A sender that stays silent is not kept waiting on forever.
    QTimer::singleShot(RequestWaitMs, connection, [connection] { connection->abort(); });
    // Never more than one frame of the largest size is held.
    connection->setReadBufferSize(FrameHeaderBytes + static_cast<qint64>(MaxPayloadBytes));
    auto received = std::make_shared<std::string>();
    connect(connection, &QLocalSocket::readyRead, connection, [this, connection, received] {
        const QByteArray bytes = connection->readAll();
        received->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const ReceivedFrame frame = FirstFrame(*received);
        if (frame.Is == ReceivedFrame::State::Incomplete) return;
        // One request a connection: what follows it is not read.
        disconnect(connection, &QLocalSocket::readyRead, nullptr, nullptr);
        for (Held& held : held_)
            if (held.Connection == connection) held.Answered = true;
        const std::optional<ChannelRequest> request =
            frame.Is == ReceivedFrame::State::Complete ? DecodeRequest(frame.Payload) : std::nullopt;
        const ChannelReply reply = request ? commands_.Run(*request)
                                   : frame.Is == ReceivedFrame::State::TooLarge
                                       ? ChannelReply::Failed("the request is too long")
                                       : ChannelReply::Failed("not a request this clock understands");
        const std::string answer = EncodeReply(reply);
        connection->write(answer.data(), static_cast<qint64>(answer.size()));
        // Sends what is written, then closes.
        connection->disconnectFromServer();
    });
}

bool ChannelServer::DropOldest() {
    if (held_.empty()) return false;
    auto oldest = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return !h.Answered; });
    if (oldest == held_.end()) oldest = held_.begin();
    QLocalSocket* connection = oldest->Connection;
    held_.erase(oldest);
    disconnect(connection, &QObject::destroyed, this, nullptr);
    // Its descriptor is free at once; the object goes once its signals are out.
    connection->abort();
    connection->deleteLater();
    return true;
}

void ChannelServer::Forget(QObject* connection) {
    const auto gone =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.Connection == connection; });
    if (gone != held_.end()) held_.erase(gone);
}

}  // namespace tokivu
