#include "icons.h"

#include "core/clock_constants.h"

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
constexpr int IconPose = 6;
constexpr int IconScene = 11;
constexpr int CropLeft = 416, CropTop = 24;
constexpr std::string_view IconEyes = "eyes-open", IconMouth = "mouth-closed";
constexpr std::uint8_t OutlineEntry = 1;  // near-black, the hair's outline

// The window's hexagon, fitted to a square of side 1 and centred in it.
struct Point {
    double X, Y;
};
std::array<Point, 6> Hexagon(double side) {
    const double w = tokivu::ClockWidth, h = tokivu::ClockHeight, k = side / w, top = (side - h * k) / 2;
    std::array<Point, 6> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = {tokivu::HexagonCorners[i].X * k, top + tokivu::HexagonCorners[i].Y * k};
    return out;
}

bool InsideHexagon(const std::array<Point, 6>& hex, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = hex.size() - 1; i < hex.size(); j = i++)
        if ((hex[i].Y > y) != (hex[j].Y > y) &&
            x < (hex[j].X - hex[i].X) * (y - hex[i].Y) / (hex[j].Y - hex[i].Y) + hex[i].X)
            inside = !inside;
    return inside;
}

// A straight alpha picture: colour table entries, or nothing outside the hexagon.
struct IconPixels {
    int Size = 0;
    std::vector<int> Entry;  // -1: transparent
};

// Masks the square to the hexagon (by pixel centres) and draws its edge pixels in the outline colour.
IconPixels CutHexagon(const IndexImage& square) {
    const int n = square.Width;
    const auto hex = Hexagon(n);
    IconPixels icon{n, std::vector<int>(static_cast<std::size_t>(n) * n, -1)};
    const auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < n && y < n && InsideHexagon(hex, x + 0.5, y + 0.5);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!in(x, y)) continue;
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            icon.Entry[static_cast<std::size_t>(y) * n + x] = edge ? OutlineEntry : square.At(x, y);
        }
    return icon;
}

IconPixels Enlarge(const IconPixels& icon, int factor) {
    const int n = icon.Size * factor;
    IconPixels out{n, std::vector<int>(static_cast<std::size_t>(n) * n)};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            out.Entry[static_cast<std::size_t>(y) * n + x] =
                icon.Entry[static_cast<std::size_t>(y / factor) * icon.Size + x / factor];
    return out;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> EncodePng(const IconPixels& icon, const std::array<Rgb, 16>& colours) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.Size, icon.Size), &cairo_surface_destroy);
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < icon.Size; ++y)
        for (int x = 0; x < icon.Size; ++x) {
            const int e = icon.Entry[static_cast<std::size_t>(y) * icon.Size + x];
            std::uint32_t argb = 0;  // fully transparent
            if (e >= 0) {
                const Rgb c = colours[static_cast<std::size_t>(e)];
                argb = 0xff000000u | (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B;
            }
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] = argb;
        }
    cairo_surface_mark_dirty(s.get());
    std::vector<std::uint8_t> bytes;
    if (cairo_surface_write_to_png_stream(s.get(), AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode an icon as PNG");
    return bytes;
}

std::string HexColour(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
    return text;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Removes the <g> element that carries the id. The pictures hide layers with
// a style rule; an icon renderer may ignore styles (Qt's SVG module does), so
// the icon must not hold them at all.
std::string WithoutGroup(std::string svg, const std::string& id) {
    const std::string attribute = "id=\"" + id + "\"";
    std::size_t at = svg.find(attribute);
    while (at != std::string::npos && !IsSpace(svg[at - 1])) at = svg.find(attribute, at + 1);
    if (at == std::string::npos) return svg;
    const std::size_t start = svg.rfind("<g", at);
    if (start == std::string::npos || !IsSpace(svg[start + 2]) || svg.find('>', start) < at)
        throw SvgError("layer " + id + " is not a <g> element");
    std::size_t pos = svg.find('>', at) + 1;
    int depth = svg[pos - 2] == '/' ? 0 : 1;
    while (depth > 0) {
        pos = svg.find('<', pos);
        if (pos == std::string::npos) throw SvgError("layer " + id + " is not closed");
        if (svg.compare(pos, 4, "<!--") == 0) {
            pos = svg.find("-->", pos) + 3;
        } else if (svg.compare(pos, 4, "</g>") == 0 ||
                   (svg.compare(pos, 3, "</g") == 0 && IsSpace(svg[pos + 3]))) {
            --depth;
            pos = svg.find('>', pos) + 1;
        } else {
            const bool group =
                svg.compare(pos, 2, "<g") == 0 && (IsSpace(svg[pos + 2]) || svg[pos + 2] == '>');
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
std::string ScalableIcon(std::string pose, const std::vector<std::string>& hidden,
                         const std::array<Rgb, 16>& colours) {
    for (const std::string& id : hidden) pose = WithoutGroup(std::move(pose), id);
    pose = ReplaceAll(std::move(pose), " href=\"#", " xlink:href=\"#");
    pose = ReplaceAll(std::move(pose), "\nhref=\"#", "\nxlink:href=\"#");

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

    const auto hex = Hexagon(IconArtSize);
    std::ostringstream points;
    for (const Point& p : hex) points << (&p == hex.data() ? "" : " ") << p.X << ',' << p.Y;
    const int n = IconArtSize;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\"" << namespaces << " width=\"" << n << "\" height=\""
        << n << "\" viewBox=\"0 0 " << n << ' ' << n << "\">\n"
        << "<defs><clipPath id=\"icon-hexagon\"><polygon points=\"" << points.str()
        << "\"/></clipPath></defs>\n"
        << "<g clip-path=\"url(#icon-hexagon)\"><g transform=\"translate(" << -CropLeft << ' ' << -CropTop
        << ")\">" << pose.substr(content, close - content) << "</g></g>\n"
        << "<polygon points=\"" << points.str() << "\" fill=\"none\" stroke=\""
        << HexColour(colours[OutlineEntry]) << "\" stroke-width=\"2\"/>\n"
        << "</svg>\n";
    return svg.str();
}

}  // namespace

bool BuildIcons(const ArtSources& art, std::vector<IconFile>& out, Report& report) {
    const std::string fileName = "pose" + std::to_string(IconPose) + ".svg";
    const fs::path file = art.Dir / fileName;
    if (!fs::exists(file)) {
        report.Warn(fileName + " does not exist yet: the icons are not generated");
        return false;
    }
    const PoseDef& pose = Poses[IconPose - 1];
    const std::string svg = ReadText(file);
    const std::vector<std::string> hidden =
        HiddenLayers(svg, "scene-X" + std::to_string(IconScene), IconEyes, IconMouth);
    const std::string prepared = PrepareSvg(svg, art.SharedDefs, hidden);
    // Drawn smaller than the scene, a hard-edged shape samples its lines into
    // gaps and scratches; there the smooth rendering, snapped to the colours, reads better.
    const std::string smooth = ReplaceAll(prepared, "shape-rendering=\"crispEdges\"", "");
    const auto colours = TableColours(pose.Table);

    IconPixels pixelArt;
    for (int size : IconSizes) {
        if (size > IconArtSize) {
            out.push_back({"icon-" + std::to_string(size) + ".png",
                           EncodePng(Enlarge(pixelArt, size / IconArtSize), colours)});
            continue;
        }
        // Each size is drawn at its own resolution, then held to the pose's
        // colours; below the clock's own scale a dither pattern is only noise.
        const RgbImage render =
            RenderSvg(size == IconArtSize ? prepared : smooth, SceneWidth * size / IconArtSize,
                      SceneHeight * size / IconArtSize, BackgroundFor(pose.Table));
        const int left = CropLeft * size / IconArtSize, top = CropTop * size / IconArtSize;
        // At the scene's own scale the icon is cleaned like the scene itself.
        Quantiser q = size == IconArtSize ? QuantiserFor(art, pose.Table) : Quantiser(colours, {});
        const IndexImage pixels =
            size == IconArtSize ? ScenePixels(art, q, render, pose, IconScene) : q.Quantise(render, 0, 0);
        const IconPixels icon = CutHexagon(pixels.Crop({left, top, left + size, top + size}));
        if (size == IconArtSize) pixelArt = icon;
        out.push_back({"icon-" + std::to_string(size) + ".png", EncodePng(icon, colours)});
    }
    const std::string vector = ScalableIcon(PrepareSvg(svg, art.SharedDefs, {}), hidden, colours);
    out.push_back({"icon.svg", std::vector<std::uint8_t>(vector.begin(), vector.end())});
    report.Note("icons: pose" + std::to_string(IconPose) + " scene X" + std::to_string(IconScene) + ", " +
                std::to_string(IconSizes.size()) + " sizes and the scalable one");
    return true;
}

}  // namespace artgen
