#include "app/ini_file.h"

#include <algorithm>

namespace tokivu {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The name of a "[name]" line. A '[' without a closing ']' is no header.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::size_t equals;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || SectionName(line)) return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(line.substr(0, equals)), equals};
}

// Some tools write values in quotes; like the system's own reader, a value
// enclosed in a matching pair of double or single quotes is read without them.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniText::IniText(std::string_view text) {
    // Editors on Windows may start the file with a UTF-8 byte order mark; it
    // must not hide a section header on the first line.
    constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(Utf8ByteOrderMark)) {
        bom_ = Utf8ByteOrderMark;
        text.remove_prefix(Utf8ByteOrderMark.size());
    }
    // Lines end in LF or CR LF. A text without any LF comes from an old Mac
    // editor, and its lines end in CR alone.
    const char lineBreak = text.find('\n') == std::string_view::npos ? '\r' : '\n';
    bool endSeen = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lineEnd = text.find(lineBreak, pos);
        if (lineEnd == std::string_view::npos) {
            lines_.push_back({std::string(text.substr(pos)), ""});
            break;
        }
        std::size_t contentEnd = lineEnd;
        if (lineBreak == '\n' && contentEnd > pos && text[contentEnd - 1] == '\r') --contentEnd;
        Line line{std::string(text.substr(pos, contentEnd - pos)),
                  std::string(text.substr(contentEnd, lineEnd + 1 - contentEnd))};
        if (!endSeen) {
            newline_ = line.end;
            endSeen = true;
        }
        lines_.push_back(std::move(line));
        pos = lineEnd + 1;
    }
}

std::optional<std::size_t> IniText::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].content);
        if (name && SameName(*name, section)) return i;
    }
    return std::nullopt;
}

std::size_t IniText::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i].content)) ++i;
    return i;
}

std::optional<std::string_view> IniText::Value(std::string_view section, std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) return std::nullopt;
    const std::size_t end = SectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const std::string_view content = lines_[i].content;
        const auto keyLine = ParseKeyLine(content);
        if (keyLine && SameName(keyLine->key, key)) return Unquote(Trim(content.substr(keyLine->equals + 1)));
    }
    return std::nullopt;
}

void IniText::InsertLine(std::size_t at, std::string content) {
    // A last line without a line end gets one before anything follows it.
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(content), newline_});
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string keyLineText = std::string(key) + "=" + std::string(value);
    const auto header = FindSection(section);
    if (!header) {
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), keyLineText);
        return;
    }
    const std::size_t end = SectionEnd(*header);
    std::size_t lastKey = *header;
    for (std::size_t i = *header + 1; i < end; ++i) {
        std::string& content = lines_[i].content;
        const auto keyLine = ParseKeyLine(content);
        if (!keyLine) continue;
        if (SameName(keyLine->key, key)) {
            std::size_t valueStart = keyLine->equals + 1;
            while (valueStart < content.size() && IsBlank(content[valueStart])) ++valueStart;
            content.replace(valueStart, std::string::npos, value);
            return;
        }
        lastKey = i;
    }
    InsertLine(lastKey + 1, keyLineText);
}

std::string IniText::Text() const {
    std::string text = bom_;
    for (const Line& line : lines_) {
        text += line.content;
        text += line.end;
    }
    return text;
}

}  // namespace tokivu
