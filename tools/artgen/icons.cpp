#include "icons.h"

#include "render.h"
#include "svg_prep.h"

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

namespace artgen {
namespace fs = std::filesystem;

namespace {

// Where the icon is cut from: pose 6's first scene, where she faces the
// viewer, with the eyes of sprite frame 3 and a closed mouth. The square's
// corner is on a multiple of 8 so that every smaller size crops whole pixels.
constexpr int kIconPose = 6;
constexpr int kIconScene = 11;
constexpr int kCropLeft = 416, kCropTop = 24;
constexpr std::string_view kIconEyes = "eyes-open", kIconMouth = "mouth-closed";
constexpr std::uint8_t kOutlineEntry = 1;  // near-black, the hair's outline

// The window's hexagon, fitted to a square of side 1 and centred in it.
struct Point {
    double x, y;
};
std::array<Point, 6> hexagon(double side) {
    const double w = tokivu::ClockWidth, h = tokivu::ClockHeight, k = side / w, top = (side - h * k) / 2;
    const std::array<Point, 6> window = {{{47, 0}, {142, 0}, {189, 81}, {141, 163}, {48, 163}, {0, 81}}};
    std::array<Point, 6> out{};
    for (std::size_t i = 0; i < window.size(); ++i) out[i] = {window[i].x * k, top + window[i].y * k};
    return out;
}

bool insideHexagon(const std::array<Point, 6>& hex, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = hex.size() - 1; i < hex.size(); j = i++)
        if ((hex[i].y > y) != (hex[j].y > y) &&
            x < (hex[j].x - hex[i].x) * (y - hex[i].y) / (hex[j].y - hex[i].y) + hex[i].x)
            inside = !inside;
    return inside;
}

// A straight alpha picture: colour table entries, or nothing outside the hexagon.
struct IconPixels {
    int size = 0;
    std::vector<int> entry;  // -1: transparent
};

// Masks the square to the hexagon (by pixel centres) and draws its edge pixels in the outline colour.
IconPixels cutHexagon(const IndexImage& square) {
    const int n = square.width;
    const auto hex = hexagon(n);
    IconPixels icon{n, std::vector<int>(static_cast<std::size_t>(n) * n, -1)};
    const auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < n && y < n && insideHexagon(hex, x + 0.5, y + 0.5);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!in(x, y)) continue;
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            icon.entry[static_cast<std::size_t>(y) * n + x] = edge ? kOutlineEntry : square.at(x, y);
        }
    return icon;
}

IconPixels enlarge(const IconPixels& icon, int factor) {
    const int n = icon.size * factor;
    IconPixels out{n, std::vector<int>(static_cast<std::size_t>(n) * n)};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            out.entry[static_cast<std::size_t>(y) * n + x] =
                icon.entry[static_cast<std::size_t>(y / factor) * icon.size + x / factor];
    return out;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> encodePng(const IconPixels& icon, const std::array<Rgb, 16>& colours) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.size, icon.size), &cairo_surface_destroy);
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < icon.size; ++y)
        for (int x = 0; x < icon.size; ++x) {
            const int e = icon.entry[static_cast<std::size_t>(y) * icon.size + x];
            std::uint32_t argb = 0;  // fully transparent
            if (e >= 0) {
                const Rgb c = colours[static_cast<std::size_t>(e)];
                argb = 0xff000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
            }
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] = argb;
        }
    cairo_surface_mark_dirty(s.get());
    std::vector<std::uint8_t> bytes;
    if (cairo_surface_write_to_png_stream(s.get(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode an icon as PNG");
    return bytes;
}

std::string hexColour(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Removes the <g> element that carries the id. The pictures hide layers with
// a style rule; an icon renderer may ignore styles (Qt's SVG module does), so
// the icon must not hold them at all.
std::string withoutGroup(std::string svg, const std::string& id) {
    const std::string attribute = "id=\"" + id + "\"";
    std::size_t at = svg.find(attribute);
    while (at != std::string::npos && !isSpace(svg[at - 1])) at = svg.find(attribute, at + 1);
    if (at == std::string::npos) return svg;
    const std::size_t start = svg.rfind("<g", at);
    if (start == std::string::npos || !isSpace(svg[start + 2]) || svg.find('>', start) < at)
        throw SvgError("layer " + id + " is not a <g> element");
    std::size_t pos = svg.find('>', at) + 1;
    int depth = svg[pos - 2] == '/' ? 0 : 1;
    while (depth > 0) {
        pos = svg.find('<', pos);
        if (pos == std::string::npos) throw SvgError("layer " + id + " is not closed");
        if (svg.compare(pos, 4, "<!--") == 0) {
            pos = svg.find("-->", pos) + 3;
        } else if (svg.compare(pos, 4, "</g>") == 0 ||
                   (svg.compare(pos, 3, "</g") == 0 && isSpace(svg[pos + 3]))) {
            --depth;
            pos = svg.find('>', pos) + 1;
        } else {
            const bool group =
                svg.compare(pos, 2, "<g") == 0 && (isSpace(svg[pos + 2]) || svg[pos + 2] == '>');
            pos = svg.find('>', pos) + 1;
            if (group && svg[pos - 2] != '/') ++depth;
        }
    }
    svg.erase(start, pos - start);
    return svg;
}

// The same cut as vectors: the pose's drawing moved under a hexagon clip, in
// plain SVG 1.1 (no nested <svg>, no styles deciding what shows, xlink:href),
// so that every icon renderer draws it alike.
std::string scalableIcon(std::string pose, const std::vector<std::string>& hidden,
                         const std::array<Rgb, 16>& colours) {
    for (const std::string& id : hidden) pose = withoutGroup(std::move(pose), id);
    pose = replaceAll(std::move(pose), " href=\"#", " xlink:href=\"#");
    pose = replaceAll(std::move(pose), "\nhref=\"#", "\nxlink:href=\"#");

    const std::size_t root = pose.find("<svg");
    const std::size_t close = pose.rfind("</svg>");
    if (root == std::string::npos || close == std::string::npos) throw SvgError("no <svg> element");
    const std::size_t content = pose.find('>', root) + 1;
    std::string namespaces = " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    static const std::regex prefixRe("xmlns:([A-Za-z_][-A-Za-z0-9_.]*)=\"[^\"]*\"");
    const std::string rootTag = pose.substr(root, content - root);
    for (auto it = std::sregex_iterator(rootTag.begin(), rootTag.end(), prefixRe);
         it != std::sregex_iterator(); ++it)
        if ((*it)[1] != "xlink") namespaces += " " + it->str();

    const auto hex = hexagon(kIconArtSize);
    std::ostringstream points;
    for (const Point& p : hex) points << (&p == hex.data() ? "" : " ") << p.x << ',' << p.y;
    const int n = kIconArtSize;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\"" << namespaces << " width=\"" << n << "\" height=\""
        << n << "\" viewBox=\"0 0 " << n << ' ' << n << "\">\n"
        << "<defs><clipPath id=\"icon-hexagon\"><polygon points=\"" << points.str()
        << "\"/></clipPath></defs>\n"
        << "<g clip-path=\"url(#icon-hexagon)\"><g transform=\"translate(" << -kCropLeft << ' ' << -kCropTop
        << ")\">" << pose.substr(content, close - content) << "</g></g>\n"
        << "<polygon points=\"" << points.str() << "\" fill=\"none\" stroke=\""
        << hexColour(colours[kOutlineEntry]) << "\" stroke-width=\"2\"/>\n"
        << "</svg>\n";
    return svg.str();
}

}  // namespace

bool buildIcons(const ArtSources& art, std::vector<IconFile>& out, Report& report) {
    const std::string fileName = "pose" + std::to_string(kIconPose) + ".svg";
    const fs::path file = art.dir / fileName;
    if (!fs::exists(file)) {
        report.warn(fileName + " does not exist yet: the icons are not generated");
        return false;
    }
    const PoseDef& pose = kPoses[kIconPose - 1];
    const std::string svg = readText(file);
    const std::vector<std::string> hidden =
        hiddenLayers(svg, "scene-X" + std::to_string(kIconScene), kIconEyes, kIconMouth);
    const std::string prepared = prepareSvg(svg, art.sharedDefs, hidden);
    const auto colours = tableColours(pose.table);

    IconPixels pixelArt;
    for (int size : kIconSizes) {
        if (size > kIconArtSize) {
            out.push_back({"icon-" + std::to_string(size) + ".png",
                           encodePng(enlarge(pixelArt, size / kIconArtSize), colours)});
            continue;
        }
        // Each size is drawn at its own resolution, then held to the pose's
        // colours; below the clock's own scale a dither pattern is only noise.
        const RgbImage render = renderSvg(prepared, kSceneWidth * size / kIconArtSize,
                                          kSceneHeight * size / kIconArtSize, backgroundFor(pose.table));
        const int left = kCropLeft * size / kIconArtSize, top = kCropTop * size / kIconArtSize;
        Quantiser q = size == kIconArtSize ? quantiserFor(art, pose.table) : Quantiser(colours, {});
        const IconPixels icon =
            cutHexagon(q.quantise(render, 0, 0).crop({left, top, left + size, top + size}));
        if (size == kIconArtSize) pixelArt = icon;
        out.push_back({"icon-" + std::to_string(size) + ".png", encodePng(icon, colours)});
    }
    const std::string vector = scalableIcon(prepareSvg(svg, art.sharedDefs, {}), hidden, colours);
    out.push_back({"icon.svg", std::vector<std::uint8_t>(vector.begin(), vector.end())});
    report.note("icons: pose" + std::to_string(kIconPose) + " scene X" + std::to_string(kIconScene) + ", " +
                std::to_string(kIconSizes.size()) + " sizes and the scalable one");
    return true;
}

}  // namespace artgen
