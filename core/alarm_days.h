#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tokivu {

// The days of the week a repeating alarm rings on; none: it rings once.
struct AlarmDays {
    uint8_t Mask = 0;  // bit 0 Monday ... bit 6 Sunday

    bool Repeats() const { return Mask != 0; }
    bool Has(int weekday) const { return (Mask >> weekday & 1) != 0; }
    friend bool operator==(const AlarmDays&, const AlarmDays&) = default;

    static constexpr uint8_t Daily = 0x7F;
    static constexpr uint8_t Weekdays = 0x1F;
    static constexpr uint8_t Weekends = 0x60;
};

// Short English names, Monday first: "mon" ... "sun".
inline constexpr const char* WeekdayNames[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// "daily", "weekdays", "weekends" or days joined by commas ("mon,wed,fri"),
// in any case; nothing for any other text or an empty list.
std::optional<AlarmDays> ParseAlarmDays(const std::string& text);
// The shortest of those names; "" for none.
std::string FormatAlarmDays(AlarmDays days);

}  // namespace tokivu
