#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rect.h"

namespace tokivu {

// The display settings and the window position kept between runs.
struct StoredSettings {
    bool SoundOn = true;
    int8_t ColorMode = -1;     // -1: the colour wanders
    bool ShowHands = true;     // key "anaMode"
    bool ShowReadouts = true;  // key "digMode"
    int Left = 5;
    int Top = 7;
    // False where the platform does not tell the window's place (Wayland):
    // a save then keeps the file's x_ and y_ as they are.
    bool PlaceKnown = true;
    // Key "zoom", 1 to 4; 0: automatic, and then not written, so that a
    // clock never zoomed keeps its file as it was.
    int Zoom = 0;

    bool operator==(const StoredSettings&) const = default;
};

class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Files above this size are not read: they give the defaults, and a save
// leaves them as they are and fails. So do UTF-16 files (with a byte order
// mark). A save that would make the file larger fails too, so that whatever
// is saved is read back at the next start.
inline constexpr std::size_t SettingsFileLimit = 1 << 20;

// exeDir + "Tokivu.ini"; a missing trailing '/' is supplied.
std::string SettingsFilePath(const std::string& exeDir);

// Reads exeDir/Tokivu.ini. Never fails: whatever cannot be read (no file, an
// unreadable, oversized or UTF-16 file, a missing section or key, a bad
// number) gives that key's default. The position is as written: the window
// keeps it reachable on the monitors it finds.
StoredSettings LoadSettings(const std::string& exeDir);

// Writes the six keys (and a chosen zoom) into exeDir/Tokivu.ini, leaving the rest of the file as
// it was. The file is replaced through a temporary file and a rename, so a
// crash leaves the old or the new file, never a mix; a symbolic link stays a
// link, and the file it points to is written (or created). In a folder that
// takes no new files (or lets only their owners replace them) a writable
// file is rewritten in place instead. Throws SettingsWriteError naming the
// file when the system refuses (no permission, no space, the name taken by a
// directory or a FIFO...), and when the file is not one it reads or would
// grow past SettingsFileLimit: the file is then left as it was.
void SaveSettings(const std::string& exeDir, const StoredSettings& settings);

}  // namespace tokivu
