#pragma once

namespace tokivu {

// The name the desktop knows the clock by: its desktop entry, icon and
// AppStream metadata are all named after it (see packaging/).
inline constexpr const char* ApplicationId = "io.github.tokivu.Clock";

// The window's title, and the name people see in mixers and error boxes.
inline constexpr const char* ApplicationTitle = "PUVELIchan Clock";

}  // namespace tokivu
