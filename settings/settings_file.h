#pragma once
#include <stdexcept>
#include <string>

#include "settings/stored_settings.h"

namespace tokivu {

class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Files above this size are not read: they give the defaults, and a save
// leaves them as they are and fails. So do UTF-16 files (with a byte order
// mark). A save that would make the file larger fails too, so that whatever
// is saved is read back at the next start.
inline constexpr std::size_t SettingsFileLimit = 1 << 20;

// folder + "Tokivu.ini"; a missing trailing '/' is supplied.
std::string SettingsFilePath(const std::string& folder);

// Reads folder/Tokivu.ini (as ReadFileSafely does: a link that a save would
// not follow is not read either). Never fails: whatever cannot be read (no file, an
// unreadable, oversized or UTF-16 file, a missing section or key, a bad
// value) gives that key's default. The position is as written: the window
// keeps it reachable on the monitors it finds.
StoredSettings LoadSettings(const std::string& folder);

// Writes the settings' keys into folder/Tokivu.ini, leaving the rest of the
// file as it was, as RewriteFileSafely does; with makeFolder, the folder and
// its missing parents are made first (the configuration root private). Throws SettingsWriteError naming
// the file when the system refuses (no permission, no space, the name taken
// by a directory or a FIFO...), and when the file is not one it reads or
// would grow past SettingsFileLimit: the file is then left as it was.
void SaveSettings(const std::string& folder, const StoredSettings& settings, bool makeFolder = false);

}  // namespace tokivu
