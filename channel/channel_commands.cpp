#include "channel/channel_commands.h"

#include <exception>

namespace tokivu {

void ChannelCommands::Register(const std::string& command, Handler handler) {
    handlers_[command] = std::move(handler);
}

ChannelReply ChannelCommands::Run(const ChannelRequest& request) const {
    const auto found = handlers_.find(request.Command);
    // An older clock still running after an upgrade meets newer commands.
    if (found == handlers_.end())
        return ChannelReply::Failed("the running clock does not know the command '" + request.Command + "'");
    try {
        return found->second(request.Arguments);
    } catch (const std::exception& e) {
        return ChannelReply::Failed(e.what());
    }
}

}  // namespace tokivu
