/*
 * Converts between local day counts since 1970-01-01 and Gregorian dates. The year is taken to
 * start in March, so the leap day falls last and month lengths follow one formula. Parsing first
 * checks the exact shape YYYY-MM-DD, then turns the date into a day and back to reject days that
 * do not exist.
 */
#include "core/calendar_day.h"

#include <cstdio>

#include "core/floor_div.h"

namespace tokivu {

namespace {
// Days since 1970-01-01 of a date, and the date of a day, by the
// proleptic Gregorian calendar's 400-year cycle of 146097 days.
int64_t DaysFromDate(int64_t year, int month, int dayOfMonth) {
    // January and February count as the last months of the year before: 1970-01-15 is worked out
    // as month 11 of the March-based year 1969.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv<int64_t>(year, 400);
    const int64_t yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the first day of month m counted from March: m = 0 gives 0, and m = 1
    // (April) gives 155 / 5 = 31.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 shifts the count so that 1970-01-01 gives 0: year 1969, era 4, day of era 135080, and
    // 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

struct Date {
    int64_t Year;
    int Month, Day;
};

Date DateFromDays(int64_t days) {
    days += 719468;
    const int64_t era = FloorDiv<int64_t>(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    // These terms remove the leap days from the day of the era before dividing by 365. The last
    // term keeps day 146096, the extra leap day of the era's 400th year, in year 399.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string FormatCalendarDay(int64_t day) {
    const Date date = DateFromDays(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.Year), date.Month,
                  date.Day);
    return text;
}

std::optional<int64_t> ParseCalendarDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && !IsDigit(text[i])) return std::nullopt;
    // stoi cannot fail here: the loop above let only digits through.
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int dayOfMonth = std::stoi(text.substr(8, 2));
    // Only the lower bound is tested, since four digits already cap the year at 9999.
    if (year < 1970 || month < 1 || month > 12 || dayOfMonth < 1) return std::nullopt;
    const int64_t day = DaysFromDate(year, month, dayOfMonth);
    // 31 February and the like come back as another date.
    const Date back = DateFromDays(day);
    if (back.Month != month || back.Day != dayOfMonth) return std::nullopt;
    return day;
}

// FloorDiv keeps days before 1970 right. Day 0 gives 3, a Thursday; day -1 gives 2 - 0 * 7 = 2, a
// Wednesday.
int WeekdayOf(int64_t day) {
    // 1 January 1970 was a Thursday.
    return static_cast<int>(day + 3 - FloorDiv<int64_t>(day + 3, 7) * 7);
}

}  // namespace tokivu
