#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tokivu {

// The blanks around INI names and values: space, tab, CR, VT and FF.
constexpr bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Longest value text an integer is read from; the rest is cut off, as a
// fixed read buffer would.
inline constexpr std::size_t IniValueLimit = 1023;

// Reads an INI value as a 32-bit integer: optional blanks, then either a
// signed decimal number within the 32-bit range or '$' (or a leading "0x")
// and up to 32 bits of hexadecimal, taken as signed. The whole text must be
// the number; anything else gives no value.
std::optional<int32_t> ParseIniInteger(std::string_view value);

}  // namespace tokivu
