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
// The voices of the full hours, "H00.wav" to "H23.wav".
inline constexpr std::string_view HourSoundFiles[24] = {
    "H00.wav", "H01.wav", "H02.wav", "H03.wav", "H04.wav", "H05.wav", "H06.wav", "H07.wav",
    "H08.wav", "H09.wav", "H10.wav", "H11.wav", "H12.wav", "H13.wav", "H14.wav", "H15.wav",
    "H16.wav", "H17.wav", "H18.wav", "H19.wav", "H20.wav", "H21.wav", "H22.wav", "H23.wav"};
inline constexpr std::string_view PackSoundFiles[] = {
    TickingSoundFile,   ClickSoundFile,     AlarmSoundFile,     HourSoundFiles[0],  HourSoundFiles[1],
    HourSoundFiles[2],  HourSoundFiles[3],  HourSoundFiles[4],  HourSoundFiles[5],  HourSoundFiles[6],
    HourSoundFiles[7],  HourSoundFiles[8],  HourSoundFiles[9],  HourSoundFiles[10], HourSoundFiles[11],
    HourSoundFiles[12], HourSoundFiles[13], HourSoundFiles[14], HourSoundFiles[15], HourSoundFiles[16],
    HourSoundFiles[17], HourSoundFiles[18], HourSoundFiles[19], HourSoundFiles[20], HourSoundFiles[21],
    HourSoundFiles[22], HourSoundFiles[23]};

// Larger files are refused before they are read: a picture at the built-in
// size is far smaller in any colour depth.
inline constexpr uint64_t MaxPackPictureBytes = 4ull << 20;
inline constexpr uint64_t MaxPackSoundBytes = 4ull << 20;
inline constexpr uint64_t MaxPackIniBytes = 64ull << 10;

}  // namespace tokivu
