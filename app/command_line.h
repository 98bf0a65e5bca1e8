#pragma once
#include <optional>

namespace tokivu {

// Exit statuses of the command line.
inline constexpr int ExitFailure = 1;  // an asked-for change could not be made
inline constexpr int ExitBadArguments = 2;

// Handles --help, --version and --autostart, which answer and end the
// program without needing a display, and rejects what it does not know.
// Returns the exit status when the program should end, nothing when the
// clock should start.
std::optional<int> RunCommandLine(int argc, char* argv[]);

}  // namespace tokivu
