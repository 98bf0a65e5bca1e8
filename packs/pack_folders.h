#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tokivu {

// The folders packs are looked for in, the first one first:
// $XDG_DATA_HOME/tokivu/packs (by default ~/.local/share/tokivu/packs), then
// tokivu/packs in each folder of $XDG_DATA_DIRS (by default /usr/local/share
// and /usr/share). Relative folders in either variable are ignored, as the
// XDG rules ask.
std::vector<std::string> PacksFolders();

// A pack found: its id, which is its folder's name, in the packs folder it lies in.
struct PackPlace {
    std::string Id;
    std::string PacksFolder;
};

struct PackSearch {
    std::vector<PackPlace> Packs;  // in the order of their ids' bytes
    std::vector<std::string> Problems;
};

// The packs in the folders, each id once: a pack in an earlier folder hides
// one of the same id in a later one. Folders whose names are not pack ids are
// named in Problems (hidden ones are passed over); other files are ignored.
PackSearch FindPacks(const std::vector<std::string>& folders);

// The pack of that id, from the first folder that holds it.
std::optional<PackPlace> FindPack(const std::vector<std::string>& folders, const std::string& id);

}  // namespace tokivu
