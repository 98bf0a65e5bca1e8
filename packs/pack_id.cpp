/*
 * Decides whether a string is a pack id: 1 to 64 bytes, each an ASCII letter, digit, '-' or '_'.
 */
#include "packs/pack_id.h"

#include <algorithm>

namespace tokivu {

bool IsPackId(std::string_view id) {
    constexpr size_t MaxLength = 64;
    if (id.empty() || id.size() > MaxLength) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

}  // namespace tokivu
