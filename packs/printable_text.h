#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tokivu {

// A text from a pack (its pack.ini, a folder's name) made safe to print on a
// terminal or in a notification: control characters (C0, DEL and C1, which
// can move a terminal's cursor or set its title) are dropped, a byte that is
// not part of valid UTF-8 becomes '?', and the result is cut to `limit`
// bytes at a character's boundary.
std::string PrintableText(std::string_view text, size_t limit = std::string_view::npos);

}  // namespace tokivu
