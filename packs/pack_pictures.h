#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/scene_tables.h"

namespace tokivu {

// Every picture a pack may replace, by its built-in name, with the size it
// must have: the scenes, the face frames of each sprite set and the panel.
struct PackPicture {
    std::string Name;
    PictureSize Size;
};
std::span<const PackPicture> PackPictures();

// The size a picture of that name must have; nothing for a name that is none.
std::optional<PictureSize> PackPictureSize(std::string_view name);

// The sounds a pack may replace, as the files it holds them in.
inline constexpr std::string_view TickingSoundFile = "PBC0.wav";
inline constexpr std::string_view ClickSoundFile = "PBC1.wav";
inline constexpr std::string_view AlarmSoundFile = "alarm.wav";
inline constexpr std::string_view PackSoundFiles[] = {TickingSoundFile, ClickSoundFile, AlarmSoundFile};

// Larger files are refused before they are read: a picture at the built-in
// size is far smaller in any colour depth.
inline constexpr uint64_t MaxPackPictureBytes = 4ull << 20;
inline constexpr uint64_t MaxPackSoundBytes = 4ull << 20;
inline constexpr uint64_t MaxPackIniBytes = 64ull << 10;

}  // namespace tokivu
