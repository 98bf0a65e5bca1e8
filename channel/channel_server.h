#pragma once
#include <QLocalServer>
#include <QObject>
#include <string>

#include "channel/channel_commands.h"

namespace tokivu {

// The running clock's end of the channel (clock_channel.h): answers each
// connection's one request through `commands`, from the event loop.
class ChannelServer : public QObject {
    Q_OBJECT
public:
    // Listens at socketPath, once this process holds the channel; replaces a
    // socket a killed clock left there. Nothing when the path is empty; a
    // failure is said on stderr and the clock runs on without the channel.
    ChannelServer(const std::string& socketPath, const ChannelCommands& commands);
    // Takes the socket away: later starts find no clock here any more.
    void Close();

    // How long a connection may take to send its request.
    static constexpr int RequestWaitMs = 5000;

private:
    void Serve(QLocalSocket* connection);

    const ChannelCommands& commands_;
    QLocalServer server_;
};

}  // namespace tokivu
