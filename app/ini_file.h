#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tokivu {

// An INI text kept line by line, so that setting a value rewrites only that
// value and every other byte of the file survives a save.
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
    explicit IniText(std::string_view text = {});

    // The trimmed, unquoted value of the key in the first matching section.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

    // Replaces the value in place (keeping the key's spelling and the blanks
    // before the value), or adds the key after the section's last key, or
    // adds the section at the end of the text. New lines use the text's line
    // end (that of its first line, "\n" when it has none).
    void Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

private:
    struct Line {
        std::string content;
        std::string end;  // "", "\n", "\r\n" or "\r"
    };

    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::size_t SectionEnd(std::size_t header) const;
    void InsertLine(std::size_t at, std::string content);

    std::string bom_;
    std::vector<Line> lines_;
    std::string newline_ = "\n";
};

}  // namespace tokivu
