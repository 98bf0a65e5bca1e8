#pragma once

namespace tokivu {

// The names of the files the clock keeps beside itself (or in the user's
// configuration folder): its settings and the user's own alarm sound.
inline constexpr const char* SettingsFileName = "Tokivu.ini";
inline constexpr const char* AlarmFileName = "Tokivu.wav";

}  // namespace tokivu
