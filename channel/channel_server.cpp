#include "channel/channel_server.h"

#include <QLocalSocket>
#include <QTimer>
#include <memory>

#include "channel/terminal_output.h"

namespace tokivu {

namespace {
// The length in front of a frame.
constexpr qint64 FrameHeaderBytes = 4;
}  // namespace

ChannelServer::ChannelServer(const std::string& socketPath, const ChannelCommands& commands)
    : commands_(commands) {
    if (socketPath.empty()) return;
    const QString path = QString::fromStdString(socketPath);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!server_.listen(path)) {
        PrintError("later starts cannot reach this clock: " + server_.errorString());
        return;
    }
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = server_.nextPendingConnection()) Serve(connection);
    });
}

void ChannelServer::Close() { server_.close(); }

void ChannelServer::Serve(QLocalSocket* connection) {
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

}  // namespace tokivu
