/*
 * Finds the pack.ini lines the INI reader would pass over, and names each one, with a suggested
 * spelling when exactly one known name is close. UnreadPackIniLines splits lines as the reader
 * does, tracks the current section and which sections and keys were already seen, and reports
 * unknown, repeated and malformed lines. After MaxNamedLines problems it only counts the rest.
 * LooksLikeUtf16 lets the caller refuse UTF-16 text before any of this runs.
 */
#include "packs/pack_ini_names.h"

#include <algorithm>
#include <optional>

#include "core/clock_constants.h"
#include "core/scene_tables.h"
#include "packs/printable_text.h"
#include "formats/ini_number.h"

namespace tokivu {

namespace {
// Names in problems are cut to this many bytes.
constexpr size_t MaxShownName = 40;

// ASCII only; every other byte, UTF-8 ones included, passes unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Edits (insert, delete, replace a letter) from one to the other, ignoring
// letter case; anything over `most` counts as most + 1.
size_t EditDistance(std::string_view a, std::string_view b, size_t most) {
    // Lengths that differ by more than `most` need at least that many insertions, so the table is
    // skipped.
    if (a.size() > b.size() + most || b.size() > a.size() + most) return most + 1;
    // A single row of the edit table: row[j] is the distance from the first i letters of a to the
    // first j letters of b. diagonal holds the previous row's row[j - 1].
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) != Lower(b[j - 1]))});
            diagonal = above;
        }
    }
    // The table is always filled to its end, and the result is capped only afterwards.
    return std::min(row[b.size()], most + 1);
}

// The one known name within two edits of `name`, nearer than any other.
std::optional<std::string> Meant(std::string_view name, const std::vector<std::string>& known) {
    constexpr size_t MostEdits = 2;
    std::optional<std::string> best;
    size_t bestDistance = MostEdits + 1;
    // A tie counts only among candidates within reach, and a later, strictly nearer candidate
    // clears it. With known names ab1 and ab2, ab is one edit from both, so nothing is suggested.
    bool tie = false;
    for (const std::string& candidate : known) {
        const size_t distance = EditDistance(name, candidate, MostEdits);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance && distance <= MostEdits) {
            tie = true;
        }
    }
    if (tie || bestDistance > MostEdits) return std::nullopt;
    return best;
}

const std::vector<std::string>& KnownSections() {
    // Built once, on first use: the [Pack] section, then each pose section and each scene section
    // by number.
    static const std::vector<std::string> sections = [] {
        std::vector<std::string> names{std::string(PackSectionName)};
        for (int set = 1; set <= SpriteSetCount; ++set)
            names.push_back(std::string(PoseSectionPrefix) + std::to_string(set));
        for (int scene = 1; scene <= SceneCount; ++scene)
            names.push_back(std::string(SceneSectionPrefix) + std::to_string(scene));
        return names;
    }();
    return sections;
}

// The keys of a known section, by its name in lower case.
std::vector<std::string> KeysOf(std::string_view lowered) {
    std::vector<std::string> keys;
    const auto add = [&](const auto& list) {
        for (std::string_view key : list) keys.emplace_back(key);
    };
    // Called only for known sections, so any name that is neither [Pack] nor a pose falls to the
    // scene keys.
    if (lowered == Lowered(PackSectionName)) {
        add(PackKeys);
        // LicenceKey joins the [Pack] keys, so either spelling is known.
        keys.emplace_back(LicenceKey);
    } else if (lowered.starts_with(Lowered(PoseSectionPrefix))) {
        add(PoseKeys);
    } else {
        add(SceneKeys);
    }
    return keys;
}

// The lines of an INI text as the settings' INI reader splits them: after a
// UTF-8 byte order mark, ending in LF or CR LF, or in CR alone when there is
// no LF at all.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const char lineBreak = text.find('\n') == text.npos && text.find('\r') != text.npos ? '\r' : '\n';
    size_t number = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find(lineBreak), text.size());
        onLine(++number, text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

std::string Shown(std::string_view name) { return PrintableText(name, MaxShownName); }
}  // namespace

bool LooksLikeUtf16(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
    if (text.size() < 2) return false;
    std::array<size_t, 2> nuls{};
    // nuls[0] counts the NULs at even offsets and nuls[1] those at odd offsets.
    for (size_t i = 0; i < text.size(); ++i) nuls[i % 2] += text[i] == '\0';
    const size_t pairs = text.size() / 2;
    // UTF-16 text that is mostly ASCII has a NUL in one half of each pair. So a NUL on one side in
    // more than half the pairs is taken as UTF-16: 4 bytes with 2 odd NULs give 4 >= 3.
    return nuls[0] * 2 >= pairs + 1 || nuls[1] * 2 >= pairs + 1;
}

std::vector<std::string> UnreadPackIniLines(std::string_view text) {
    std::vector<std::string> problems;
    size_t more = 0;
    // Names a line until MaxNamedLines problems exist, then only counts, so a long broken file
    // yields a bounded list plus one summary line.
    const auto name = [&](size_t line, const std::string& what) {
        if (problems.size() < MaxNamedLines)
            problems.push_back("pack.ini line " + std::to_string(line) + ": " + what);
        else
            ++more;
    };

    std::vector<std::pair<std::string, size_t>> sectionsSeen;  // lowered name, line
    std::vector<std::pair<std::string, size_t>> keysSeen;      // of the section read now
    std::optional<std::string> section;                        // as written; none before the first
    bool reading = false;                                      // a known section, seen for the first time
    std::vector<std::string> keys;
    ForEachLine(text, [&](size_t line, std::string_view content) {
        const std::string_view trimmed = Trim(content);
        if (trimmed.empty() || trimmed.front() == ';') return;
        // "[name]", as the INI reader takes it: up to the last ']'.
        if (trimmed.front() == '[' && trimmed.rfind(']') != 0 && trimmed.rfind(']') != trimmed.npos) {
            const std::string_view written = Trim(trimmed.substr(1, trimmed.rfind(']') - 1));
            const std::string lowered = Lowered(written);
            section = std::string(written);
            // Every header, known or not, ends the previous section's keys and its tracking of
            // repeated keys.
            reading = false;
            keysSeen.clear();
            const auto& known = KnownSections();
            const bool isKnown = std::any_of(known.begin(), known.end(),
                                             [&](const std::string& k) { return Lowered(k) == lowered; });
            // Section names match without regard to ASCII case.
            if (!isKnown) {
                const std::optional<std::string> meant = Meant(written, known);
                name(line, "unknown section [" + Shown(written) + "]" +
                               (meant ? " (did you mean [" + *meant + "]?)" : ""));
                return;
            }
            const auto seen = std::find_if(sectionsSeen.begin(), sectionsSeen.end(),
                                           [&](const auto& s) { return s.first == lowered; });
            if (seen != sectionsSeen.end()) {
                name(line, "[" + Shown(written) + "] again; only the first, line " +
                               std::to_string(seen->second) + ", is read");
                return;
            }
            sectionsSeen.emplace_back(lowered, line);
            reading = true;
            keys = KeysOf(lowered);
            return;
        }
        // This is checked before the section state, so a line with no '=' is named in any section.
        const size_t equals = content.find('=');
        if (equals == content.npos) {
            name(line, "'" + Shown(trimmed) + "' is no [section], key = value or ; comment");
            return;
        }
        // The key is everything before the first '=', with blanks trimmed.
        const std::string_view key = Trim(content.substr(0, equals));
        if (!section) {
            name(line, "key '" + Shown(key) + "' before any section");
            return;
        }
        if (!reading) return;  // the section is named already
        const std::string lowered = Lowered(key);
        if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return k == lowered; })) {
            // Suggestions come only from this section's own keys.
            const std::optional<std::string> meant = Meant(key, keys);
            name(line, "unknown key '" + Shown(key) + "' in [" + Shown(*section) + "]" +
                           (meant ? " (did you mean '" + *meant + "'?)" : ""));
            return;
        }
        const auto seen =
            std::find_if(keysSeen.begin(), keysSeen.end(), [&](const auto& k) { return k.first == lowered; });
        if (seen != keysSeen.end()) {
            name(line, "'" + Shown(key) + "' again in [" + Shown(*section) + "]; only the first, line " +
                           std::to_string(seen->second) + ", is read");
            return;
        }
        // Recorded with its line number, so that a repeat can point back to the first.
        keysSeen.emplace_back(lowered, line);
    });
    // One summary line covers every line past the cap.
    if (more > 0)
        problems.push_back("pack.ini: " + std::to_string(more) + " more line" + (more == 1 ? "" : "s") +
                           " the reader passes over");
    return problems;
}

}  // namespace tokivu
