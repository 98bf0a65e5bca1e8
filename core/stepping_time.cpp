/*
 * Turns a millisecond count into a time of day, and parses H:M:S or H:M:S.mmm text into
 * milliseconds.
 */
#include "core/stepping_time.h"

#include <charconv>

namespace tokivu {

LocalTime SteppingTime::Now() {
    // Wraps at one day: 90061001 ms gives 1:01:01.001.
    const int t = ms_ % 86400000;
    return {t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000};
}

bool ParseTimeOfDay(std::string_view text, int& ms) {
    int parts[4] = {0, 0, 0, 0};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int count = 0;; ++count) {
        const auto [next, error] = std::from_chars(at, end, parts[count]);
        if (error != std::errc() || parts[count] < 0) return false;
        at = next;
        if (at == end) {
            // Fewer than three parts fail; the separators are ':' and then '.'.
            if (count < 2) return false;
            break;
        }
        if (count == 3 || *at != (count < 2 ? ':' : '.')) return false;
        ++at;
    }
    const auto [h, m, s, milli] = parts;
    ms = ((h * 60 + m) * 60 + s) * 1000 + milli;
    // ms is written even when a field is out of range.
    return h < 24 && m < 60 && s < 60 && milli < 1000;
}

}  // namespace tokivu
