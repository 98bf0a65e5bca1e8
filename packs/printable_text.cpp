/*
 * Turns a text into printable UTF-8 by decoding one sequence at a time. Each valid character that
 * is not a control code point is kept, each byte that starts no valid sequence becomes "?", and
 * whole characters are appended until the next one would go past the limit.
 */
#include "packs/printable_text.h"

#include <cstdint>

namespace tokivu {

namespace {
// The length of the valid UTF-8 sequence at the text's start and its code
// point, or 0 when the bytes there are not one (overlong forms and
// surrogates included).
size_t Utf8Sequence(std::string_view text, uint32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    uint32_t lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        // Worked: C3 A9 starts a 2-byte form with 0x03, then 0x03 << 6 | 0x29 gives 0xE9 (é),
        // which is not below 0x80, so it is valid. C0 80 decodes to 0, which is below 0x80, so
        // that overlong form is rejected.
        length = 2, lowest = 0x80, codePoint = lead & 0x1fu;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, lowest = 0x800, codePoint = lead & 0x0fu;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, lowest = 0x10000, codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        codePoint = codePoint << 6 | (byte(i) & 0x3fu);
    }
    if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
    return length;
}

bool IsControl(uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f); }
}  // namespace

std::string PrintableText(std::string_view text, size_t limit) {
    std::string printable;
    while (!text.empty()) {
        uint32_t codePoint = 0;
        const size_t length = Utf8Sequence(text, codePoint);
        const std::string_view character = length == 0 ? std::string_view("?") : text.substr(0, length);
        // An invalid sequence skips only its first byte, so any continuation bytes after it are
        // looked at again and each becomes its own "?".
        text.remove_prefix(length == 0 ? 1 : length);
        if (length != 0 && IsControl(codePoint)) continue;
        // Stops at the first character that does not fit, so the result never ends in the middle
        // of a sequence; a "?" counts as one byte.
        if (printable.size() + character.size() > limit) break;
        printable += character;
    }
    return printable;
}

}  // namespace tokivu
