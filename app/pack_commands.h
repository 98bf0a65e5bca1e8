#pragma once

#include "channel/channel_commands.h"
#include "media/character_choice.h"

namespace tokivu {

// The command a later start sends the running clock (tokivu --pack ID|builtin).
inline constexpr const char* PackCommand = "pack";

void RegisterPackCommand(ChannelCommands& commands, CharacterChoice& choice);

}  // namespace tokivu
