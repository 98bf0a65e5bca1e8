#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/character_layout.h"

namespace tokivu {

// What a pack.ini says: who made the pack, and where its scenes rest and its
// faces lie, over the built-in layout.
//
//   [Pack]     name, author, license (or licence)
//   [PoseN]    (N = 1 to 7, the sprite sets) frame = X, Y: the face frames'
//              top-left corner in the scene pictures; eye1, eye2, mouth =
//              left, top, right, bottom in the same pixels, inside the frame
//   [SceneN]   (N = 1 to 16) pose = 1 to 7; home = X, Y: the view's top-left
//              corner at rest, inside the scene picture
//
// A pose section with any wrong value is ignored as a whole (its eyes and
// mouth only mean something together with its frame); a scene's keys each on
// their own. Each ignored piece is named in Problems, and so is every line
// passed over: unknown sections and keys, repeated ones, lines of no known
// form. A UTF-16 text is named as such, and nothing of it is read.
struct PackDescription {
    std::string Name;
    std::string Author;
    std::string License;
    CharacterLayout Layout;
    std::vector<std::string> Problems;
};

// Any bytes give a description: what cannot be read is named and left built in.
PackDescription ParsePackIni(std::string text);

// A complete pack.ini for the description: every section and key written
// out, with comments that say what each means, as an artist starts from.
std::string WritePackIni(const PackDescription& pack);

// The longest name, author or licence kept, in bytes; control characters are
// dropped, so that what a pack says prints as one harmless line.
inline constexpr size_t MaxPackTextBytes = 200;

}  // namespace tokivu
