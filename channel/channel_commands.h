#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "channel/channel_message.h"

namespace tokivu {

// What the running clock does for each command a later start sends it: one
// handler per command name. Whoever adds a command registers its handler
// here (and sends its requests with SendToClock, clock_channel.h); the
// channel itself knows no command.
class ChannelCommands {
public:
    // Gets the request's arguments; returns the reply for the sender. An
    // exception it throws becomes a Failed reply with its message.
    using Handler = std::function<ChannelReply(const std::vector<std::string>& arguments)>;

    // A second handler for the same name replaces the first.
    void Register(const std::string& command, Handler handler);

    // The handler's reply; a Failed one for a command nobody registered.
    ChannelReply Run(const ChannelRequest& request) const;

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace tokivu
