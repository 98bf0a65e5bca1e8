#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/character_layout.h"
#include "packs/pack_folders.h"

namespace tokivu {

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
    // Built-in picture name ("X3", "A21", "Z") to its file, inside the pack's folder.
    std::map<std::string, std::string, std::less<>> PictureFiles;
    // Sound file name ("PBC0.wav", "alarm.wav") to its file, inside the pack's folder.
    std::map<std::string, std::string, std::less<>> SoundFiles;
    std::vector<std::string> Problems;
};

// Reads the pack's pack.ini and checks its files: where they lead (no
// symbolic link out of the pack's folder, nor the folder out of the packs
// folder), their size on disk, a picture's header against its built-in size,
// a sound's WAVE headers. A pose's four face frames are kept all or none.
// Only headers are read, a few dozen bytes of each picture.
Pack ReadPack(const PackPlace& place);

}  // namespace tokivu
