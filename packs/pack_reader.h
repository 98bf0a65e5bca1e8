#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/character_layout.h"
#include "formats/regular_file.h"
#include "packs/pack_folders.h"

namespace tokivu {

// One of a pack's files as it was checked: its name in the pack's folder
// (for a link to another file of the folder, that file's name) and which
// file it was, so that reading it again reads that file or nothing.
struct PackFile {
    std::string Name;
    dev_t Device = 0;
    ino_t Inode = 0;
};

// A pack as the clock uses it: what it says about itself, its layout over the
// built-in one, and those of its files that passed every check that needs no
// decoding. Whatever is refused is left to the built-in character and named
// once in Problems, each line starting with the file it is about.
struct Pack {
    std::string Id;
    std::string Name;  // the id when pack.ini names none
    std::string Author;
    std::string License;
    CharacterLayout Layout;
    // Built-in picture name ("X3", "A21", "Z") to its file.
    std::map<std::string, PackFile, std::less<>> PictureFiles;
    // Sound file name ("PBC0.wav", "alarm.wav") to its file.
    std::map<std::string, PackFile, std::less<>> SoundFiles;
    std::vector<std::string> Problems;
    // The pack's folder, opened once when the pack was read: its files are
    // opened relative to it, so that no path is walked again.
    std::shared_ptr<const UniqueFd> Folder;
};

// Reads the pack's pack.ini and checks its files: where they lead (no
// symbolic link out of the pack's folder, nor the folder out of the packs
// folder: a link is followed only to another file of the same folder), their
// size on disk, a picture's header against its built-in size, a sound's
// WAVE headers. A pose's four face frames are kept all or none. Only headers
// are read, a few dozen bytes of each picture.
Pack ReadPack(const PackPlace& place);

// A file of the pack read again, whole: opened relative to the pack's folder
// without following any link, and only if it is still the very file that
// was checked. Problem is empty when it was read, else why not ("is no
// longer the file that was checked").
struct PackFileBytes {
    std::string Bytes;
    std::string Problem;
};
PackFileBytes ReadPackFile(const Pack& pack, const PackFile& file, uint64_t limit);
// The checked file opened again through the pack's folder, or an invalid
// descriptor and why not (a link now, replaced since, gone).
UniqueFd OpenPackFile(const std::shared_ptr<const UniqueFd>& folder, const PackFile& file, std::string& problem);

}  // namespace tokivu
