#include "formats/ini_file.h"

#include <algorithm>

#include "formats/ini_number.h"

namespace tokivu {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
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

IniText::IniText(std::string text) : text_(std::move(text)) {
    // Editors on Windows may start the file with a UTF-8 byte order mark; it
    // must not hide a section header on the first line.
    constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(text_).starts_with(Utf8ByteOrderMark)) bodyStart_ = Utf8ByteOrderMark.size();
    // Lines end in LF or CR LF. A text with CRs but no LF comes from an old
    // Mac editor, and its lines end in CR alone.
    const bool hasLf = text_.find('\n', bodyStart_) != std::string::npos;
    if (!hasLf && text_.find('\r', bodyStart_) != std::string::npos) lineBreak_ = '\r';
    if (const auto first = LineAt(bodyStart_); first && first->Next > first->ContentEnd)
        newline_ = text_.substr(first->ContentEnd, first->Next - first->ContentEnd);
}

std::optional<IniText::Line> IniText::LineAt(std::size_t start) const {
    if (start >= text_.size()) return std::nullopt;
    const std::size_t lineEnd = text_.find(lineBreak_, start);
    if (lineEnd == std::string::npos) return Line{start, text_.size(), text_.size()};
    std::size_t contentEnd = lineEnd;
    if (lineBreak_ == '\n' && contentEnd > start && text_[contentEnd - 1] == '\r') --contentEnd;
    return Line{start, contentEnd, lineEnd + 1};
}

std::string_view IniText::Content(const Line& line) const {
    return std::string_view(text_).substr(line.Start, line.ContentEnd - line.Start);
}

template <typename OnKeyLine>
std::optional<IniText::Line> IniText::WalkSection(std::string_view section, OnKeyLine onKeyLine) const {
    std::optional<Line> header;
    for (auto line = LineAt(bodyStart_); line; line = LineAt(line->Next)) {
        const std::string_view content = Content(*line);
        if (content.empty()) continue;
        if (const auto name = SectionName(content)) {
            if (header) break;  // the first matching section is over
            if (SameName(*name, section)) header = line;
            continue;
        }
        if (!header) continue;
        if (const auto keyLine = ParseKeyLine(content)) onKeyLine(*line, keyLine->key, keyLine->equals);
    }
    return header;
}

std::vector<std::optional<std::string_view>> IniText::Values(std::string_view section,
                                                             std::span<const std::string_view> keys) const {
    std::vector<std::optional<std::string_view>> values(keys.size());
    WalkSection(section, [&](const Line& line, std::string_view key, std::size_t equals) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (values[k] || !SameName(key, keys[k])) continue;
            values[k] = Unquote(Trim(Content(line).substr(equals + 1)));
            return;
        }
    });
    return values;
}

void IniText::Set(std::string_view section, std::span<const Entry> entries) {
    // Where each key's value is, in the order of the text.
    struct Replacement {
        std::size_t Start, End;
        std::string_view Value;
    };
    std::vector<Replacement> replacements;
    std::vector<bool> found(entries.size(), false);
    std::size_t afterLastKey = 0;
    const auto header = WalkSection(section, [&](const Line& line, std::string_view key, std::size_t equals) {
        afterLastKey = line.Next;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (found[e] || !SameName(key, entries[e].Key)) continue;
            found[e] = true;
            std::size_t valueStart = line.Start + equals + 1;
            while (valueStart < line.ContentEnd && IsIniBlank(text_[valueStart])) ++valueStart;
            replacements.push_back({valueStart, line.ContentEnd, entries[e].Value});
            return;
        }
    });

    // The lines of the keys that are missing, and of the section if it is.
    std::string added;
    if (!header) added.append("[").append(section).append("]").append(newline_);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (found[e]) continue;
        added.append(entries[e].Key).append("=").append(entries[e].Value).append(newline_);
    }
    const std::size_t insertAt = !header ? text_.size() : std::max(afterLastKey, header->Next);
    // A last line without a line end gets one before anything follows it.
    if (!added.empty() && insertAt == text_.size() && insertAt > bodyStart_ && text_.back() != lineBreak_)
        added.insert(0, newline_);

    // Every value replaced lies before the place where lines are added.
    std::string result;
    std::size_t size = text_.size() + added.size();
    for (const Replacement& r : replacements) size += r.Value.size() - (r.End - r.Start);
    result.reserve(size);
    std::size_t copied = 0;
    for (const Replacement& r : replacements) {
        result.append(text_, copied, r.Start - copied).append(r.Value);
        copied = r.End;
    }
    result.append(text_, copied, insertAt - copied).append(added).append(text_, insertAt, std::string::npos);
    text_ = std::move(result);
}

void IniText::Remove(std::string_view section, std::span<const std::string_view> keys) {
    if (keys.empty()) return;
    std::vector<Line> removed;
    WalkSection(section, [&](const Line& line, std::string_view key, std::size_t) {
        if (std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return SameName(key, k); }))
            removed.push_back(line);
    });
    if (removed.empty()) return;
    std::string result;
    result.reserve(text_.size());
    std::size_t copied = 0;
    for (const Line& line : removed) {
        result.append(text_, copied, line.Start - copied);
        copied = line.Next;
    }
    result.append(text_, copied, std::string::npos);
    text_ = std::move(result);
}

}  // namespace tokivu
