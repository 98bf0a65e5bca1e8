#pragma once
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/clock_constants.h"
#include "core/time_of_day_alarm.h"

namespace tokivu {

class IniText;

// What the clock keeps between runs, with each member's default; the key
// table below says how each is kept in the file.
struct StoredSettings {
    bool SoundOn = true;
    int8_t ColorMode = -1;  // -1: the colour wanders
    bool ShowHands = true;
    bool ShowReadouts = true;
    // None where the platform does not tell the window's place (Wayland): a
    // save then keeps the file's place as it is.
    std::optional<int> Left = 5;
    std::optional<int> Top = 7;
    // 1 to 4; 0: automatic, and then not written, so that a clock never
    // zoomed keeps its file as it was.
    int Zoom = 0;
    // The alarm at a time of day, while one is set.
    std::optional<HourMinute> Alarm;
    // The character pack the user chose ("builtin" for the built-in
    // character); empty until one is chosen, and then not written.
    std::string Pack;
    // 0 keeps the clock on one workspace; none (or 1) shows it on every one.
    // Set by hand: the clock writes back only what the file holds.
    std::optional<int> AllDesktops;

    bool operator==(const StoredSettings&) const = default;
};

// How one member is kept in the file. Reading: a key that is missing, no
// number (no "HH:MM" for a time) or outside [Min, Max] gives the member's
// default. A flag is 1 or 0 in the file (any other number is on); a signed
// byte keeps the number's low byte; a text is taken as it is (whoever uses it
// checks it). Writing: a member outside [Min, Max], or
// holding no value, leaves the file's key as it is, or removes it.
struct SettingKey {
    enum class Unset { KeepsTheFilesValue, RemovesTheKey };
    std::string_view Name;
    std::variant<bool StoredSettings::*, int8_t StoredSettings::*, int StoredSettings::*,
                 std::optional<int> StoredSettings::*, std::optional<HourMinute> StoredSettings::*,
                 std::string StoredSettings::*>
        Member;
    int32_t Min = INT32_MIN;
    int32_t Max = INT32_MAX;
    Unset WhenUnset = Unset::KeepsTheFilesValue;
};

// Every key of the [Tokivu] section, in the order a new file lists them. A
// new setting is a member above, one row here and the code that uses it.
inline constexpr std::string_view SettingsSection = "Tokivu";
inline constexpr SettingKey SettingKeys[] = {
    {"sound", &StoredSettings::SoundOn},
    {"color", &StoredSettings::ColorMode},
    {"anaMode", &StoredSettings::ShowHands},
    {"digMode", &StoredSettings::ShowReadouts},
    {"x_", &StoredSettings::Left},
    {"y_", &StoredSettings::Top},
    {"zoom", &StoredSettings::Zoom, MinZoom, MaxZoom},
    {"alarm", &StoredSettings::Alarm, INT32_MIN, INT32_MAX, SettingKey::Unset::RemovesTheKey},
    {"pack", &StoredSettings::Pack, INT32_MIN, INT32_MAX, SettingKey::Unset::RemovesTheKey},
    {"allDesktops", &StoredSettings::AllDesktops, 0, 1},
};

// The settings the section of this text holds, each key's default where it has none.
StoredSettings ReadSettingKeys(const IniText& ini);
// Sets the section's keys to these settings, leaving the rest of the text as it was.
void WriteSettingKeys(IniText& ini, const StoredSettings& settings);

}  // namespace tokivu
