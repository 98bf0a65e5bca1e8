#pragma once
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/alarm_days.h"
#include "core/alarm_snooze.h"
#include "core/clock_constants.h"
#include "core/time_of_day_alarm.h"

namespace tokivu {

class IniText;

// A date, kept as "YYYY-MM-DD".
struct CalendarDay {
    int64_t DaysSince1970 = 0;
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// What the clock keeps between runs, with each member's default; the key
// table below says how each is kept in the file.
struct StoredSettings {
    bool SoundOn = true;
    int8_t ColorMode = -1;  // -1: the colour wanders
    bool ShowHands = true;
    bool ShowReadouts = true;
    // 1: a contrasting edge round the hands and read-outs; 0 (only a
    // hand-edited file says so): the plain look. Written only when 0, so that
    // a file never edited keeps its lines as they were.
    int Outline = 1;
    // None where the platform does not tell the window's place (Wayland): a
    // save then keeps the file's place as it is.
    std::optional<int> Left = 5;
    std::optional<int> Top = 7;
    // 1 to 4; 0: automatic, and then not written, so that a clock never
    // zoomed keeps its file as it was.
    int Zoom = 0;
    // The alarm at a time of day, while one is set; the local day it is due
    // on (a start then knows whether it passed while no clock ran), and the
    // days it repeats on (none: it rings once).
    std::optional<HourMinute> Alarm;
    std::optional<CalendarDay> AlarmDue;
    AlarmDays AlarmRepeats;
    // Minutes a snoozed alarm waits before it rings again, 1 to 60; 0: the
    // default (AlarmSnooze::DefaultMinutes), and then not written.
    int SnoozeMinutes = 0;
    // A chime (or the character's voice) at every full hour; in the file only while on.
    bool Chime = false;
    // The character pack the user chose ("builtin" for the built-in
    // character); empty until one is chosen, and then not written.
    std::string Pack;
    // 0 keeps the clock on one workspace; none (or 1) shows it on every one.
    // Set by hand: the clock writes back only what the file holds.
    std::optional<int> AllDesktops;

    bool operator==(const StoredSettings&) const = default;
};

// How one member is kept in the file. Reading: a key that is missing, no
// number (no "HH:MM" for a time, no "YYYY-MM-DD" for a date, no days such
// as "weekdays" or "mon,thu" for days) or outside [Min, Max] gives the member's
// default. A flag is 1 or 0 in the file (any other number is on); a signed
// byte keeps the number's low byte; a text is taken as it is (whoever uses it
// checks it). Writing: a member outside [Min, Max], or
// holding no value, leaves the file's key as it is, or removes it; so does a
// flag that is off, when its key is removed.
struct SettingKey {
    enum class Unset { KeepsTheFilesValue, RemovesTheKey };
    std::string_view Name;
    std::variant<bool StoredSettings::*, int8_t StoredSettings::*, int StoredSettings::*,
                 std::optional<int> StoredSettings::*, std::optional<HourMinute> StoredSettings::*,
                 std::optional<CalendarDay> StoredSettings::*, AlarmDays StoredSettings::*,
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
    {"outline", &StoredSettings::Outline, 0, 0},
    {"x_", &StoredSettings::Left},
    {"y_", &StoredSettings::Top},
    {"zoom", &StoredSettings::Zoom, MinZoom, MaxZoom},
    {"alarm", &StoredSettings::Alarm, INT32_MIN, INT32_MAX, SettingKey::Unset::RemovesTheKey},
    {"alarmDue", &StoredSettings::AlarmDue, INT32_MIN, INT32_MAX, SettingKey::Unset::RemovesTheKey},
    {"alarmDays", &StoredSettings::AlarmRepeats, INT32_MIN, INT32_MAX, SettingKey::Unset::RemovesTheKey},
    {"snooze", &StoredSettings::SnoozeMinutes, AlarmSnooze::MinMinutes, AlarmSnooze::MaxMinutes},
    {"chime", &StoredSettings::Chime, INT32_MIN, INT32_MAX, SettingKey::Unset::RemovesTheKey},
    {"pack", &StoredSettings::Pack, INT32_MIN, INT32_MAX, SettingKey::Unset::RemovesTheKey},
    {"allDesktops", &StoredSettings::AllDesktops, 0, 1},
};

// The settings the section of this text holds, each key's default where it has none.
StoredSettings ReadSettingKeys(const IniText& ini);
// Sets the section's keys to these settings, leaving the rest of the text as it was.
void WriteSettingKeys(IniText& ini, const StoredSettings& settings);

}  // namespace tokivu
