/*
 * Turns sets of alarm days into text and back. The three named masks are tried first; otherwise
 * the text is a comma list of short day names, each setting the bit of its index in WeekdayNames,
 * Monday as bit 0.
 */
#include "core/alarm_days.h"

#include <algorithm>
#include <cctype>

namespace tokivu {

std::optional<AlarmDays> ParseAlarmDays(const std::string& text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "daily") return AlarmDays{AlarmDays::Daily};
    if (lower == "weekdays") return AlarmDays{AlarmDays::Weekdays};
    if (lower == "weekends") return AlarmDays{AlarmDays::Weekends};
    AlarmDays days;
    size_t start = 0;
    // Running while start is at most the size reads the name after the last comma too. An empty
    // text gives one empty name, which matches no day and fails; a trailing comma, as in "mon,",
    // fails the same way.
    while (start <= lower.size()) {
        const size_t comma = std::min(lower.find(',', start), lower.size());
        const std::string name = lower.substr(start, comma - start);
        const auto found = std::find(std::begin(WeekdayNames), std::end(WeekdayNames), name);
        if (found == std::end(WeekdayNames)) return std::nullopt;
        // A repeated name sets the same bit again, so "mon,mon" is Monday alone.
        days.Mask |= static_cast<uint8_t>(1u << (found - std::begin(WeekdayNames)));
        start = comma + 1;
    }
    if (!days.Repeats()) return std::nullopt;
    return days;
}

std::string FormatAlarmDays(AlarmDays days) {
    // A mask equal to a named set prints as its name, so "fri,mon,tue,wed,thu" comes back as
    // "weekdays".
    switch (days.Mask) {
    case AlarmDays::Daily: return "daily";
    case AlarmDays::Weekdays: return "weekdays";
    case AlarmDays::Weekends: return "weekends";
    default: break;
    }
    // Other masks list their days Monday first, in whatever order they were parsed.
    std::string text;
    for (int day = 0; day < 7; ++day) {
        if (!days.Has(day)) continue;
        if (!text.empty()) text += ',';
        text += WeekdayNames[day];
    }
    return text;
}

}  // namespace tokivu
