/*
 * Edits SVG text without an XML parser. Tags are located by scanning, skipping comments,
 * processing instructions, CDATA and the doctype. SharedDefsFrom cuts face.svg's outermost <defs>
 * into a standalone element carrying the root's xmlns prefix declarations. PrepareSvg inserts a
 * hiding style and those defs right after a pose's root tag, and turns href references to face.svg
 * into local fragment references. Malformed input throws SvgError.
 */
#include "svg_prep.h"

#include <cmath>
#include <cstdlib>
#include <regex>

namespace artgen {
namespace {

// The characters that may follow a tag name, so a search for "svg" does not stop at "<svgx".
bool IsNameEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }

// Position just past the '>' of the start tag beginning at pos (quotes respected).
std::size_t TagEnd(std::string_view s, std::size_t pos) {
    // A '>' inside a quoted attribute value does not end the tag.
    char quote = 0;
    for (std::size_t i = pos; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    throw SvgError("unterminated tag");
}

// Finds the next start tag named `name` from pos, skipping comments, processing
// instructions, CDATA and the doctype.
std::size_t FindStartTag(std::string_view s, std::string_view name, std::size_t pos) {
    while (true) {
        pos = s.find('<', pos);
        if (pos == std::string_view::npos) return pos;
        const std::string_view rest = s.substr(pos);
        std::string_view closer;
        // Sections that may contain text looking like a tag are skipped whole.
        if (rest.starts_with("<!--"))
            closer = "-->";
        else if (rest.starts_with("<?"))
            closer = "?>";
        else if (rest.starts_with("<![CDATA["))
            closer = "]]>";
        if (!closer.empty()) {
            const std::size_t e = s.find(closer, pos);
            if (e == std::string_view::npos) throw SvgError("unterminated comment or instruction");
            pos = e + closer.size();
            continue;
        }
        if (rest.starts_with("<!")) {
            // Doctype, possibly with an internal subset in brackets.
            std::size_t i = pos + 2;
            // Bracket depth keeps a '>' inside an internal subset from ending the doctype.
            int depth = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '[')
                    ++depth;
                else if (s[i] == ']')
                    --depth;
                else if (s[i] == '>' && depth <= 0)
                    break;
            }
            pos = i + 1;
            continue;
        }
        // Needs '<', the exact name and a name end. "</defs" never matches because its second
        // character is '/'.
        if (rest.size() > name.size() + 1 && rest.substr(1, name.size()) == name &&
            IsNameEnd(rest[name.size() + 1]))
            return pos;
        ++pos;
    }
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Searching resumes after the inserted text, so a replacement that contains `from` is not
        // rewritten again.
        pos += to.size();
    }
    return s;
}

std::string Attribute(std::string_view tag, const std::string& name) {
    // The leading whitespace keeps "width" from matching inside "stroke-width". The backreference
    // makes the value end at the quote kind it began with.
    const std::regex re("[\\s]" + name + "\\s*=\\s*([\"'])([^\"']*)\\1");
    std::match_results<std::string_view::const_iterator> m;
    if (std::regex_search(tag.begin(), tag.end(), m, re)) return m[2].str();
    return {};
}

bool ParseLength(const std::string& text, int& out) {
    if (text.empty() || text.back() == '%') return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const std::string unit(end);
    // Accepts a bare number or one in px, rounded. "63.6px" gives 64, while "50%", "10mm" and zero
    // are rejected.
    if (end == text.c_str() || !(unit.empty() || unit == "px") || v <= 0) return false;
    out = static_cast<int>(std::lround(v));
    return true;
}

}  // namespace

std::string SharedDefsFrom(std::string_view faceSvg) {
    const std::size_t root = FindStartTag(faceSvg, "svg", 0);
    if (root == std::string_view::npos) throw SvgError("face.svg: no <svg> element");
    // The root tag is kept only to copy its namespace declarations.
    const std::string_view rootTag = faceSvg.substr(root, TagEnd(faceSvg, root) - root);

    const std::size_t open = FindStartTag(faceSvg, "defs", 0);
    if (open == std::string_view::npos) throw SvgError("face.svg: no <defs>");
    const std::size_t contentStart = TagEnd(faceSvg, open);
    // The character before the closing '>' is '/' only for a self-closing tag, which has no
    // content to copy.
    if (faceSvg[contentStart - 2] == '/') throw SvgError("face.svg: empty <defs/>");

    // Nested <defs> are legal; find the matching close.
    int depth = 1;
    std::size_t pos = contentStart;
    std::size_t close = std::string_view::npos;
    // Each nested opening raises depth and each "</defs" lowers it. The loop stops at the close
    // matching the outermost <defs>.
    while (depth > 0) {
        const std::size_t nextOpen = FindStartTag(faceSvg, "defs", pos);
        const std::size_t nextClose = faceSvg.find("</defs", pos);
        if (nextClose == std::string_view::npos) throw SvgError("face.svg: unterminated <defs>");
        if (nextOpen != std::string_view::npos && nextOpen < nextClose) {
            ++depth;
            pos = TagEnd(faceSvg, nextOpen);
        } else {
            --depth;
            close = nextClose;
            // 6 is the length of "</defs".
            pos = nextClose + 6;
        }
    }

    std::string wrapper = "<defs";
    // Prefix declarations are copied so that prefixed names inside the defs stay bound once moved
    // into another document.
    static const std::regex xmlnsRe("\\sxmlns:[A-Za-z_][\\w.-]*\\s*=\\s*(\"[^\"]*\"|'[^']*')");
    for (auto it =
             std::regex_iterator<std::string_view::const_iterator>(rootTag.begin(), rootTag.end(), xmlnsRe);
         it != std::regex_iterator<std::string_view::const_iterator>(); ++it)
        wrapper += it->str();
    wrapper += ">";
    wrapper += faceSvg.substr(contentStart, close - contentStart);
    wrapper += "</defs>";
    return wrapper;
}

std::string PrepareSvg(std::string_view svg, std::string_view sharedDefs,
                       const std::vector<std::string>& hiddenIds) {
    const std::size_t root = FindStartTag(svg, "svg", 0);
    if (root == std::string_view::npos) throw SvgError("no <svg> element");
    // Content goes right after the root start tag, so the style and the shared defs come before
    // anything that refers to them.
    const std::size_t insertAt = TagEnd(svg, root);
    if (svg[insertAt - 2] == '/') throw SvgError("empty <svg/> element");

    std::string inserted;
    if (!hiddenIds.empty()) {
        inserted += "<style type=\"text/css\">";
        // Builds one selector list, "#a,#b,...", from the ids as given.
        for (std::size_t i = 0; i < hiddenIds.size(); ++i) inserted += (i ? ",#" : "#") + hiddenIds[i];
        // The !important marker keeps a layer's own display setting from overriding the hiding
        // rule.
        inserted += "{display:none!important}</style>";
    }
    inserted += sharedDefs;

    std::string out;
    out.reserve(svg.size() + inserted.size());
    out += svg.substr(0, insertAt);
    out += inserted;
    out += svg.substr(insertAt);

    // Matches both href= and xlink:href=.
    for (const char* q : {"\"", "'"}) {
        const std::string to = std::string("href=") + q + "#";
        out = ReplaceAll(std::move(out), std::string("href=") + q + "face.svg#", to);
        out = ReplaceAll(std::move(out), std::string("href=") + q + "./face.svg#", to);
    }
    return out;
}

std::vector<std::string> IdsWithPrefix(std::string_view svg, std::string_view prefix) {
    std::vector<std::string> out;
    static const std::regex idRe("\\sid\\s*=\\s*([\"'])([^\"']*)\\1");
    for (auto it = std::regex_iterator<std::string_view::const_iterator>(svg.begin(), svg.end(), idRe);
         it != std::regex_iterator<std::string_view::const_iterator>(); ++it) {
        const std::string id = (*it)[2].str();
        // Ids come out in document order, which callers such as SceneLayerIds rely on.
        if (std::string_view(id).starts_with(prefix)) out.push_back(id);
    }
    return out;
}

bool RootSize(std::string_view svg, int& width, int& height) {
    const std::size_t root = FindStartTag(svg, "svg", 0);
    if (root == std::string_view::npos) return false;
    const std::string_view tag = svg.substr(root, TagEnd(svg, root) - root);
    // Both width and height must parse; otherwise the size comes from the viewBox.
    if (ParseLength(Attribute(tag, "width"), width) && ParseLength(Attribute(tag, "height"), height))
        return true;
    const std::string vb = Attribute(tag, "viewBox");
    double v[4];
    const char* p = vb.c_str();
    // Reads four numbers separated by commas or spaces. The third and fourth are the size, so "0 0
    // 64 48" gives 64 x 48.
    for (double& d : v) {
        char* end = nullptr;
        d = std::strtod(p, &end);
        if (end == p) return false;
        p = end;
        while (*p == ',' || *p == ' ') ++p;
    }
    width = static_cast<int>(std::lround(v[2]));
    height = static_cast<int>(std::lround(v[3]));
    return width > 0 && height > 0;
}

}  // namespace artgen
