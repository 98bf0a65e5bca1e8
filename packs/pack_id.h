#pragma once
#include <string_view>

namespace tokivu {

// A pack's id is the name of its folder: 1 to 64 ASCII letters, digits, '-'
// and '_', so that no id can name a path ("..", "/") or a hidden folder.
bool IsPackId(std::string_view id);

// What --pack and the settings take to mean the character built into the clock.
inline constexpr std::string_view BuiltInPackId = "builtin";

}  // namespace tokivu
