/*
 * Registers the pack channel command: exactly one argument is handed to the character choice, and
 * its returned text becomes the reply.
 */
#include "app/pack_commands.h"

namespace tokivu {

void RegisterPackCommand(ChannelCommands& commands, CharacterChoice& choice) {
    commands.Register(PackCommand, [&choice](const std::vector<std::string>& arguments) {
        if (arguments.size() != 1) return ChannelReply::Failed("pack takes an id or builtin");
        return ChannelReply::Done(choice.Choose(arguments[0]));
    });
}

}  // namespace tokivu
