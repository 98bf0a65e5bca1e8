/*
 * Moves settings between the [Tokivu] section of an INI text and StoredSettings, one SettingKeys
 * row at a time: std::visit on each row's member pointer picks the Read or Text overload for that
 * member's type. Reading starts from the defaults and changes a member only when its key is
 * present, parses and fits the row's [Min, Max]. Writing turns each member into a text or none,
 * then removes and sets keys in one batch each.
 */
#include "settings/stored_settings.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "core/calendar_day.h"
#include "formats/ini_file.h"
#include "formats/ini_number.h"

namespace tokivu {

namespace {

constexpr std::size_t KeyCount = std::size(SettingKeys);

// The names are in the same order as SettingKeys, so the i-th value that ini.Values returns
// belongs to row i.
constexpr std::array<std::string_view, KeyCount> KeyNames = [] {
    std::array<std::string_view, KeyCount> names{};
    for (std::size_t i = 0; i < KeyCount; ++i) names[i] = SettingKeys[i].Name;
    return names;
}();

bool InRange(const SettingKey& key, int32_t value) { return value >= key.Min && value <= key.Max; }

// Each kind of member: read from the file's text (nothing: keep the
// default) and written as text (nothing: not written).
void Read(const SettingKey& key, std::string_view text, bool& member) {
    if (const auto value = ParseIniInteger(text); value && InRange(key, *value)) member = *value != 0;
}
// The color row keeps the full int32 range, so 511 also becomes -1: 0x1FF masked to 0xFF.
void Read(const SettingKey& key, std::string_view text, int8_t& member) {
    // Only the low byte counts: 255 is -1.
    if (const auto value = ParseIniInteger(text); value && InRange(key, *value))
        member = static_cast<int8_t>(static_cast<uint8_t>(*value & 0xFF));
}
void Read(const SettingKey& key, std::string_view text, int& member) {
    if (const auto value = ParseIniInteger(text); value && InRange(key, *value)) member = *value;
}
void Read(const SettingKey& key, std::string_view text, std::optional<int>& member) {
    if (const auto value = ParseIniInteger(text); value && InRange(key, *value)) member = *value;
}
void Read(const SettingKey&, std::string_view text, std::optional<HourMinute>& member) {
    if (const auto time = ParseHourMinute(std::string(text))) member = time;
}
void Read(const SettingKey&, std::string_view text, std::optional<CalendarDay>& member) {
    if (const auto day = ParseCalendarDay(std::string(text))) member = CalendarDay{*day};
}
void Read(const SettingKey&, std::string_view text, AlarmDays& member) {
    if (const auto days = ParseAlarmDays(std::string(text))) member = *days;
}
void Read(const SettingKey&, std::string_view text, std::string& member) { member = text; }

std::optional<std::string> Text(const SettingKey& key, bool member) {
    // Only an off flag whose row removes the key gives no text: chime off drops its key, while
    // sound off writes "0".
    if (!member && key.WhenUnset == SettingKey::Unset::RemovesTheKey) return std::nullopt;
    return member ? "1" : "0";
}
std::optional<std::string> Text(const SettingKey& key, int32_t member) {
    // A member outside its row's range leaves no text. Outline's range is 0 to 0, so the default 1
    // leaves the file's key untouched and only 0 is written.
    if (!InRange(key, member)) return std::nullopt;
    return std::to_string(member);
}
// The value is widened with its sign, so a ColorMode of -1 is written as "-1", not "255".
std::optional<std::string> Text(const SettingKey& key, int8_t member) { return Text(key, int32_t{member}); }
std::optional<std::string> Text(const SettingKey& key, const std::optional<int>& member) {
    return member ? Text(key, int32_t{*member}) : std::nullopt;
}
std::optional<std::string> Text(const SettingKey&, const std::optional<HourMinute>& member) {
    return member ? std::optional(FormatHourMinute(*member)) : std::nullopt;
}
std::optional<std::string> Text(const SettingKey&, const std::optional<CalendarDay>& member) {
    return member ? std::optional(FormatCalendarDay(member->DaysSince1970)) : std::nullopt;
}
std::optional<std::string> Text(const SettingKey&, AlarmDays member) {
    // A one-time alarm's days give no text, and the alarmDays row then removes the key.
    return member.Repeats() ? std::optional(FormatAlarmDays(member)) : std::nullopt;
}
std::optional<std::string> Text(const SettingKey&, const std::string& member) {
    return member.empty() ? std::nullopt : std::optional(member);
}

}  // namespace

StoredSettings ReadSettingKeys(const IniText& ini) {
    StoredSettings settings;
    const auto values = ini.Values(SettingsSection, KeyNames);
    for (std::size_t i = 0; i < KeyCount; ++i) {
        if (!values[i]) continue;
        // The visited value is a pointer to a member; applied to settings, it reaches the field
        // that Read fills.
        std::visit([&](auto member) { Read(SettingKeys[i], *values[i], settings.*member); },
                   SettingKeys[i].Member);
    }
    return settings;
}

void WriteSettingKeys(IniText& ini, const StoredSettings& settings) {
    std::array<std::optional<std::string>, KeyCount> texts;
    std::vector<IniText::Entry> entries;
    std::vector<std::string_view> removed;
    for (std::size_t i = 0; i < KeyCount; ++i) {
        const SettingKey& key = SettingKeys[i];
        texts[i] = std::visit([&](auto member) { return Text(key, settings.*member); }, key.Member);
        if (texts[i]) {
            entries.push_back({key.Name, *texts[i]});
        } else if (key.WhenUnset == SettingKey::Unset::RemovesTheKey) {
            removed.push_back(key.Name);
        }
    }
    ini.Remove(SettingsSection, removed);
    ini.Set(SettingsSection, entries);
}

}  // namespace tokivu
