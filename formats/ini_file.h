#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tokivu {

// An INI text kept as the bytes it was read from, so that setting values
// rewrites only those values and every other byte of the file survives a
// save. Reading and setting each walk the text once, for all their keys:
// time and memory stay linear in its size, whatever its shape (one long
// line, a million empty ones, many sections or keys).
//
// Reading: "[section]" headers and "key=value" lines, names compared without
// regard to ASCII letter case, blanks (space, tab, CR, VT, FF) around names
// and values ignored, a value in matching quotes read without them, lines
// starting with ';' are comments, and the first matching section and the
// first matching key in it win. Lines end in LF or CR LF, or in CR alone in a
// text without any LF. A UTF-8 byte order mark is skipped. Any bytes are
// accepted: lines that fit none of these forms are kept but mean nothing.
class IniText {
public:
    struct Entry {
        std::string_view Key;
        std::string_view Value;
    };

    explicit IniText(std::string text = {});

    // The trimmed, unquoted value of each key in the first matching section,
    // in the order of the keys; valid until the next Set.
    std::vector<std::optional<std::string_view>> Values(std::string_view section,
                                                        std::span<const std::string_view> keys) const;

    // Replaces each key's value in place (keeping the key's spelling and the
    // blanks before the value); keys not there are added, in the order given,
    // after the section's last key, or with the section at the end of the
    // text. New lines use the text's line end (that of its first line, "\n"
    // when it has none).
    void Set(std::string_view section, std::span<const Entry> entries);

    // Removes every line of these keys, with its line end, from the first
    // matching section: a second line of a key would be read in its place.
    void Remove(std::string_view section, std::span<const std::string_view> keys);

    const std::string& Text() const { return text_; }

private:
    // One line: its content runs from Start to ContentEnd, its line end
    // (possibly none) from there to Next, where the next line starts.
    struct Line {
        std::size_t Start, ContentEnd, Next;
    };
    std::optional<Line> LineAt(std::size_t start) const;
    std::string_view Content(const Line& line) const;
    // Calls onKeyLine(line, key, equals) for each key line of the first
    // matching section; returns that section's header, if there is one.
    template <typename OnKeyLine>
    std::optional<Line> WalkSection(std::string_view section, OnKeyLine onKeyLine) const;

    std::string text_;
    std::size_t bodyStart_ = 0;  // after a byte order mark
    char lineBreak_ = '\n';      // '\r' in a text whose lines end in CR alone
    std::string newline_ = "\n";
};

}  // namespace tokivu
