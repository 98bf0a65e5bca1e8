/*
 * Reads an INI value as a 32-bit integer after cutting it to IniValueLimit bytes and turning a
 * leading "0x" into '$'. The number is then either hexadecimal bits after '$' or a signed decimal;
 * any stray character, trailing blanks included, gives no value.
 */
#include "formats/ini_number.h"

#include <string>

namespace tokivu {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<int32_t> ParseIniInteger(std::string_view value) {
    std::string text(value.substr(0, IniValueLimit));
    // "0x1F" is accepted as another spelling of "$1F"; "0x" alone is not a number.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.replace(0, 2, "$");
    }
    std::size_t i = 0;
    while (i < text.size() && IsIniBlank(text[i])) ++i;
    if (i == text.size()) return std::nullopt;

    if (text[i] == '$') {
        if (++i == text.size()) return std::nullopt;
        uint64_t bits = 0;
        for (; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0) return std::nullopt;
            bits = bits * 16 + static_cast<uint64_t>(digit);
            // Checked after each digit, so a long run of digits stops before the 64-bit value can
            // overflow.
            if (bits > UINT32_MAX) return std::nullopt;
        }
        // Bits are taken as two's complement: $FFFFFFFF gives -1 and $80000000 gives INT32_MIN.
        return static_cast<int32_t>(static_cast<uint32_t>(bits));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    // One past INT32_MAX so that INT32_MIN still fits while it is being built.
    constexpr int64_t MagnitudeLimit = int64_t{INT32_MAX} + 1;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > MagnitudeLimit) return std::nullopt;
    }
    const int64_t number = negative ? -magnitude : magnitude;
    // Only a positive 2147483648 fails here; -2147483648 fits.
    if (number > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(number);
}

}  // namespace tokivu
