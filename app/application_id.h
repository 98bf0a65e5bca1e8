#pragma once

namespace tokivu {

// The name the desktop knows the clock by: its desktop entry, icon and
// AppStream metadata are all named after it (see packaging/).
inline constexpr const char* ApplicationId = "io.github.tokivu.Clock";

}  // namespace tokivu
