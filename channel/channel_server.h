#pragma once
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "channel/channel_commands.h"

namespace tokivu {

// The running clock's end of the channel (clock_channel.h): answers each
// connection's one request through `commands`, from the event loop.
//
// What connects is not trusted to go away: at most MaxConnections are held
// at once, the oldest still waiting for its request let go first to make
// room; a connection runs out of descriptors only for a moment, and the
// socket listens again should anything else end its listening.
class ChannelServer : public QObject {
    Q_OBJECT
public:
    // Listens at socketPath, once this process holds the channel; replaces a
    // socket a killed clock left there. Nothing when the path is empty; a
    // failure is said on stderr and the clock runs on without the channel.
    ChannelServer(const std::string& socketPath, const ChannelCommands& commands);
    ~ChannelServer() override;
    ChannelServer(const ChannelServer&) = delete;
    ChannelServer& operator=(const ChannelServer&) = delete;
    // Takes the socket away: later starts find no clock here any more.
    void Close();

    // How long a connection may take to send its request.
    static constexpr int RequestWaitMs = 5000;
    // Connections held at once.
    static constexpr size_t MaxConnections = 64;
    // Between tries to accept while the process has no descriptor to spare,
    // and to listen again after a failure.
    static constexpr int RetryMs = 200;

private:
    bool Listen();
    void StopListening();
    void AcceptWaiting();
    struct Connection;
    void Serve(int fd);
    void Receive(Connection* connection);
    void SendRest(Connection* connection);
    // Lets the oldest connection go, one still waiting for its request if
    // there is one; false when none is held.
    bool DropOldest();
    // Closes it and forgets it; its watchers go once their signals are out.
    void LetGo(Connection* connection);

    std::string path_;
    const ChannelCommands& commands_;
    int listener_ = -1;
    QSocketNotifier* waiting_ = nullptr;  // a child: goes with this at the latest
    QTimer retry_;
    bool closed_ = false;
    std::uint64_t served_ = 0;
    // Oldest first.
    std::deque<std::unique_ptr<Connection>> held_;
};

}  // namespace tokivu
