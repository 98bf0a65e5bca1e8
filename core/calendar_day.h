#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tokivu {

// Local days since 1 January 1970 (LocalTime::Day) as dates of the
// Gregorian calendar, "YYYY-MM-DD", and back.
std::string FormatCalendarDay(int64_t day);
// Nothing for any other text, or a date outside the years 1970 to 9999.
std::optional<int64_t> ParseCalendarDay(const std::string& text);

// 0 for Monday to 6 for Sunday.
int WeekdayOf(int64_t day);

}  // namespace tokivu
