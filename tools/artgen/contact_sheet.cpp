#include "contact_sheet.h"

#include "png.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>

namespace artgen {
namespace {

// A 5 x 7 pixel font: the sheet must come out the same on every machine, so no system fonts.
struct Glyph {
    char c;
    const char* rows[7];
};

constexpr Glyph kFont[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'x', {"     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
};

const Glyph* glyphFor(char c) {
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kFont)
        if (g.c == upper) return &g;
    return nullptr;
}

constexpr Rgb kBackground{0x2a, 0x24, 0x30};
constexpr Rgb kCard{0x3a, 0x32, 0x42};
constexpr Rgb kText{0xf4, 0xe4, 0xee};
constexpr Rgb kHeading{0xff, 0x99, 0xbb};
constexpr int kMargin = 24;
constexpr int kGap = 16;
constexpr int kLabelScale = 2;
constexpr int kHeadingScale = 3;

class Canvas {
public:
    Canvas(int w, int h) : img_(w, h) { fill({0, 0, w, h}, kBackground); }

    void fill(const Rect& r, Rgb c) {
        for (int y = std::max(0, r.t); y < std::min(img_.height, r.b); ++y)
            for (int x = std::max(0, r.l); x < std::min(img_.width, r.r); ++x) img_.at(x, y) = c;
    }

    static int textWidth(const std::string& s, int scale) {
        return static_cast<int>(s.size()) * 6 * scale - scale;
    }
    static int textHeight(int scale) { return 7 * scale; }

    void text(int x, int y, const std::string& s, int scale, Rgb c) {
        for (char ch : s) {
            if (const Glyph* g = glyphFor(ch))
                for (int gy = 0; gy < 7; ++gy)
                    for (int gx = 0; gx < 5; ++gx)
                        if (g->rows[gy][gx] == '#')
                            fill({x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale},
                                 c);
            x += 6 * scale;
        }
    }

    // Enlarged k times (nearest neighbour) or, for k == 0, halved by 2 x 2 averaging.
    void picture(int x, int y, const Picture& p, int k) {
        const auto colours = tableColours(p.table);
        const IndexImage& src = p.pixels;
        if (k == 0) {
            for (int py = 0; py < src.height / 2; ++py)
                for (int px = 0; px < src.width / 2; ++px) {
                    int r = 0, g = 0, b = 0;
                    for (int d = 0; d < 4; ++d) {
                        const Rgb c = colours[src.at(px * 2 + d % 2, py * 2 + d / 2)];
                        r += c.r;
                        g += c.g;
                        b += c.b;
                    }
                    put(x + px, y + py,
                        {static_cast<std::uint8_t>((r + 2) / 4), static_cast<std::uint8_t>((g + 2) / 4),
                         static_cast<std::uint8_t>((b + 2) / 4)});
                }
            return;
        }
        for (int py = 0; py < src.height * k; ++py)
            for (int px = 0; px < src.width * k; ++px) put(x + px, y + py, colours[src.at(px / k, py / k)]);
    }

    void writePng(const std::filesystem::path& file) const { artgen::writePng(img_, 1, file); }

private:
    void put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < img_.width && y < img_.height) img_.at(x, y) = c;
    }
    RgbImage img_;
};

// One labelled picture: the picture (or an empty card) with its name centred below.
struct Tile {
    std::string name;
    int w, h;  // on the sheet
    int k;     // 0: half size, else enlargement
};

constexpr int kLabelGap = 6;
int tileHeight(const Tile& t) { return t.h + kLabelGap + Canvas::textHeight(kLabelScale); }

void drawTile(Canvas& c, int x, int y, const Tile& t, const std::map<std::string, const Picture*>& byName) {
    const Rect frame{x - 2, y - 2, x + t.w + 2, y + t.h + 2};
    c.fill(frame, kCard);
    if (const auto it = byName.find(t.name); it != byName.end())
        c.picture(x, y, *it->second, t.k);
    else
        c.text(x + (t.w - Canvas::textWidth("-", kLabelScale)) / 2, y + t.h / 2, "-", kLabelScale, kText);
    c.text(x + (t.w - Canvas::textWidth(t.name, kLabelScale)) / 2, y + t.h + kLabelGap, t.name, kLabelScale,
           kText);
}

}  // namespace

void writeContactSheet(const std::vector<Picture>& pictures, const std::filesystem::path& png) {
    std::map<std::string, const Picture*> byName;
    for (const Picture& p : pictures) byName[p.name] = &p;

    constexpr int kFrameScale = 3, kPanelScale = 2, kFrameGap = 12, kGroupGap = 48;
    const auto setTiles = [&](int set) {
        const SetDef s = setDef(set);
        std::vector<Tile> tiles;
        for (int f = 1; f <= kFramesPerSet; ++f)
            tiles.push_back({"A" + std::to_string(set * 10 + f), s.width * kFrameScale,
                             s.height * kFrameScale, kFrameScale});
        return tiles;
    };
    // Lines of face-frame groups, packed by hand so the sheet stays compact.
    std::vector<std::vector<std::vector<Tile>>> lines;
    const Tile panel{"Z", kPanelWidth * kPanelScale, kPanelHeight * kPanelScale, kPanelScale};
    lines.push_back({setTiles(1), setTiles(7)});
    lines.push_back({setTiles(2)});
    lines.push_back({setTiles(3)});
    lines.push_back({setTiles(5)});
    lines.push_back({setTiles(6)});
    lines.push_back({setTiles(4), {panel}});

    const auto groupWidth = [&](const std::vector<Tile>& g) {
        int w = 0;
        for (const Tile& t : g) w += t.w + kFrameGap;
        return w - kFrameGap;
    };
    int contentWidth = 4 * (kSceneWidth / 2) + 3 * kGap;
    int linesHeight = 0;
    for (const auto& line : lines) {
        int w = 0, h = 0;
        for (const auto& g : line) {
            w += groupWidth(g) + kGroupGap;
            for (const Tile& t : g) h = std::max(h, tileHeight(t));
        }
        contentWidth = std::max(contentWidth, w - kGroupGap);
        linesHeight += h + kGap * 2;
    }
    const Tile sceneTile{"", kSceneWidth / 2, kSceneHeight / 2, 0};
    const int headingH = Canvas::textHeight(kHeadingScale) + kGap;
    const int scenesH = 4 * (tileHeight(sceneTile) + kGap * 2);
    const int width = contentWidth + 2 * kMargin;
    const int height = kMargin + headingH + scenesH + headingH + kGap + linesHeight + kMargin;

    Canvas c(width, height);
    int y = kMargin;
    c.text(kMargin, y, "SCENES X1-X16 (HALF SIZE)", kHeadingScale, kHeading);
    y += headingH + kGap;
    const int gridW = 4 * sceneTile.w + 3 * kGap * 2;
    const int gridX = kMargin + (contentWidth - gridW) / 2;
    for (int i = 0; i < kSceneCount; ++i) {
        Tile t = sceneTile;
        t.name = "X" + std::to_string(i + 1);
        drawTile(c, gridX + (i % 4) * (t.w + kGap * 2), y + (i / 4) * (tileHeight(t) + kGap * 2), t, byName);
    }
    y += scenesH;
    c.text(kMargin, y, "FACE FRAMES A11-A74 (3x) AND PANEL Z (2x)", kHeadingScale, kHeading);
    y += headingH + kGap;
    for (const auto& line : lines) {
        int x = kMargin, h = 0;
        for (const auto& g : line) {
            for (const Tile& t : g) {
                drawTile(c, x, y, t, byName);
                x += t.w + kFrameGap;
                h = std::max(h, tileHeight(t));
            }
            x += kGroupGap - kFrameGap;
        }
        y += h + kGap * 2;
    }
    c.writePng(png);
}

}  // namespace artgen
