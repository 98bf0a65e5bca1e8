#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tokivu {

// The sections and keys a pack.ini may hold, as the reader knows them.
inline constexpr std::string_view PackSectionName = "Pack";
inline constexpr std::array<std::string_view, 3> PackKeys{"name", "author", "license"};
// Read as "license", the spelling many write.
inline constexpr std::string_view LicenceKey = "licence";
inline constexpr std::string_view PoseSectionPrefix = "Pose";  // Pose1 ... Pose7
inline constexpr std::array<std::string_view, 4> PoseKeys{"frame", "eye1", "eye2", "mouth"};
inline constexpr std::string_view SceneSectionPrefix = "Scene";  // Scene1 ... Scene16
inline constexpr std::array<std::string_view, 2> SceneKeys{"pose", "home"};

// Whether the text is UTF-16, which the reader cannot read: it starts with a
// UTF-16 byte order mark, or every other byte is mostly NUL (as plain ASCII
// saved as UTF-16 is).
bool LooksLikeUtf16(std::string_view text);

// Every line of a pack.ini the reader passes over without a word, named
// with its line number: a section or key it does not know (with the known
// name meant, when exactly one is within two edits), a section or key
// given again (only the first is read), a key outside any section, a line
// of no known form. At most MaxNamedLines lines, then how many more.
std::vector<std::string> UnreadPackIniLines(std::string_view text);
inline constexpr size_t MaxNamedLines = 10;

}  // namespace tokivu
