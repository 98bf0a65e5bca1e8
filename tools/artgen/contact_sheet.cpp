/*
 * Draws one PNG holding every scene at half size, the face frames at 3x and panel Z at 2x, with
 * headings and labels in a built-in 5 x 7 font. WriteContactSheet looks pictures up by name and
 * arranges the face frames in hand-packed lines of groups. It measures everything first to size
 * the canvas, then draws in the same order so the two agree. Canvas clips every write to its
 * bounds, and DrawTile puts each picture on a card with its name beneath, or a dash when no
 * picture has that name.
 */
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
    char C;
    // Seven rows of five characters each, top to bottom; '#' marks a lit pixel.
    const char* Rows[7];
};

// Holds digits, capital letters, a little punctuation and a lowercase 'x', which the headings use
// for "3x".
constexpr Glyph Font[] = {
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

// Looks for an exact match first, so 'x' gets its own glyph, and only then the capital form. A
// character with neither returns nullptr.
const Glyph* GlyphFor(char c) {
    for (const Glyph& g : Font)
        if (g.C == c) return &g;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : Font)
        if (g.C == upper) return &g;
    return nullptr;
}

constexpr Rgb Background{0x2a, 0x24, 0x30};
constexpr Rgb Card{0x3a, 0x32, 0x42};
constexpr Rgb Text{0xf4, 0xe4, 0xee};
constexpr Rgb Heading{0xff, 0x99, 0xbb};
// Margin surrounds the whole sheet and Gap separates headings and scene tiles; both are in sheet
// pixels.
constexpr int Margin = 24;
constexpr int Gap = 16;
constexpr int LabelScale = 2;
constexpr int HeadingScale = 3;

class Canvas {
public:
    // The canvas starts filled with Background, so every area left undrawn shows it.
    Canvas(int w, int h) : img_(w, h) { Fill({0, 0, w, h}, Background); }

    // Clamps the rectangle to the image, so a rectangle that runs past an edge fills only the part
    // inside.
    void Fill(const Rect& r, Rgb c) {
        for (int y = std::max(0, r.T); y < std::min(img_.Height, r.B); ++y)
            for (int x = std::max(0, r.L); x < std::min(img_.Width, r.R); ++x) img_.At(x, y) = c;
    }

    // Each glyph advances 6 * scale, five columns plus one gap, and the last gap is dropped: "12"
    // at scale 2 is 2 * 12 - 2 = 22 pixels wide. An empty string gives -scale.
    static int TextWidth(const std::string& s, int scale) {
        return static_cast<int>(s.size()) * 6 * scale - scale;
    }
    static int TextHeight(int scale) { return 7 * scale; }

    // (x, y) is the top left of the first glyph. A character with no glyph draws nothing but still
    // advances.
    void DrawText(int x, int y, const std::string& s, int scale, Rgb c) {
        for (char ch : s) {
            if (const Glyph* g = GlyphFor(ch))
                for (int gy = 0; gy < 7; ++gy)
                    for (int gx = 0; gx < 5; ++gx)
                        if (g->Rows[gy][gx] == '#')
                            Fill({x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale},
                                 c);
            x += 6 * scale;
        }
    }

    // Enlarged k times (nearest neighbour) or, for k == 0, halved by 2 x 2 averaging.
    void DrawPicture(int x, int y, const Picture& p, int k) {
        // Maps each entry of the picture to its table's RGB colour.
        const auto colours = TableColours(p.Table);
        const IndexImage& src = p.Pixels;
        // Each output pixel averages a 2 x 2 block, and +2 rounds to nearest: red values 0, 0, 255
        // and 255 give (510 + 2) / 4 = 128. An odd last row or column is dropped.
        if (k == 0) {
            for (int py = 0; py < src.Height / 2; ++py)
                for (int px = 0; px < src.Width / 2; ++px) {
                    int r = 0, g = 0, b = 0;
                    for (int d = 0; d < 4; ++d) {
                        const Rgb c = colours[src.At(px * 2 + d % 2, py * 2 + d / 2)];
                        r += c.R;
                        g += c.G;
                        b += c.B;
                    }
                    Put(x + px, y + py,
                        {static_cast<std::uint8_t>((r + 2) / 4), static_cast<std::uint8_t>((g + 2) / 4),
                         static_cast<std::uint8_t>((b + 2) / 4)});
                }
            return;
        }
        // Output pixel (px, py) repeats source pixel (px / k, py / k); at k = 3, outputs 0..2 all
        // come from source 0.
        for (int py = 0; py < src.Height * k; ++py)
            for (int px = 0; px < src.Width * k; ++px) Put(x + px, y + py, colours[src.At(px / k, py / k)]);
    }

    void WritePng(const std::filesystem::path& file) const { artgen::WritePng(img_, 1, file); }

private:
    // Writes outside the image are dropped rather than wrapped or stored.
    void Put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < img_.Width && y < img_.Height) img_.At(x, y) = c;
    }
    RgbImage img_;
};

// One labelled picture: the picture (or an empty card) with its name centred below.
struct Tile {
    std::string Name;
    // W and H are the picture's size on the sheet, already scaled.
    int W, H;  // on the sheet
    // Passed straight to DrawPicture as its k.
    int K;     // 0: half size, else enlargement
};

constexpr int LabelGap = 6;
// A tile's full height is the picture, the gap, and one line of labels.
int TileHeight(const Tile& t) { return t.H + LabelGap + Canvas::TextHeight(LabelScale); }

void DrawTile(Canvas& c, int x, int y, const Tile& t, const std::map<std::string, const Picture*>& byName) {
    // The card reaches 2 pixels past the picture on every side.
    const Rect frame{x - 2, y - 2, x + t.W + 2, y + t.H + 2};
    c.Fill(frame, Card);
    if (const auto it = byName.find(t.Name); it != byName.end())
        c.DrawPicture(x, y, *it->second, t.K);
    else
        c.DrawText(x + (t.W - Canvas::TextWidth("-", LabelScale)) / 2, y + t.H / 2, "-", LabelScale, Text);
    // The label is centred under the picture by its measured width; one wider than the tile
    // overhangs both sides equally.
    c.DrawText(x + (t.W - Canvas::TextWidth(t.Name, LabelScale)) / 2, y + t.H + LabelGap, t.Name, LabelScale,
               Text);
}

}  // namespace

void WriteContactSheet(const std::vector<Picture>& pictures, const std::filesystem::path& png) {
    std::map<std::string, const Picture*> byName;
    // A later picture with the same name replaces an earlier one. The map holds pointers into
    // pictures, which outlives it.
    for (const Picture& p : pictures) byName[p.Name] = &p;

    constexpr int FrameScale = 3, PanelScale = 2, FrameGap = 12, GroupGap = 48;
    const auto setTiles = [&](int set) {
        const SetDef s = SetDefFor(set);
        std::vector<Tile> tiles;
        for (int f = 1; f <= FramesPerSet; ++f)
            tiles.push_back({"A" + std::to_string(set * 10 + f), s.Width * FrameScale, s.Height * FrameScale,
                             FrameScale});
        return tiles;
    };
    // Lines of face-frame groups, packed by hand so the sheet stays compact.
    std::vector<std::vector<std::vector<Tile>>> lines;
    const Tile panel{"Z", PanelWidth * PanelScale, PanelHeight * PanelScale, PanelScale};
    // Each entry is one line of the sheet and each inner list is one group: sets 1 and 7 share a
    // line, as do set 4 and the panel.
    lines.push_back({setTiles(1), setTiles(7)});
    lines.push_back({setTiles(2)});
    lines.push_back({setTiles(3)});
    lines.push_back({setTiles(5)});
    lines.push_back({setTiles(6)});
    lines.push_back({setTiles(4), {panel}});

    // Gaps go between tiles, not after the last, which the final subtraction removes.
    const auto groupWidth = [&](const std::vector<Tile>& g) {
        int w = 0;
        for (const Tile& t : g) w += t.W + FrameGap;
        return w - FrameGap;
    };
    // Starts from the width of four half-size scenes and widens to the widest line of frames.
    int contentWidth = 4 * (SceneWidth / 2) + 3 * Gap;
    int linesHeight = 0;
    // Measures each line: its width is the groups with GroupGap between them, its height the
    // tallest tile plus Gap * 2 below it.
    for (const auto& line : lines) {
        int w = 0, h = 0;
        for (const auto& g : line) {
            w += groupWidth(g) + GroupGap;
            for (const Tile& t : g) h = std::max(h, TileHeight(t));
        }
        contentWidth = std::max(contentWidth, w - GroupGap);
        linesHeight += h + Gap * 2;
    }
    // The name is filled in per scene below; K 0 selects half size.
    const Tile sceneTile{"", SceneWidth / 2, SceneHeight / 2, 0};
    const int headingH = Canvas::TextHeight(HeadingScale) + Gap;
    // Reserves four rows of scene tiles.
    const int scenesH = 4 * (TileHeight(sceneTile) + Gap * 2);
    const int width = contentWidth + 2 * Margin;
    const int height = Margin + headingH + scenesH + headingH + Gap + linesHeight + Margin;

    Canvas c(width, height);
    int y = Margin;
    c.DrawText(Margin, y, "SCENES X1-X16 (HALF SIZE)", HeadingScale, Heading);
    y += headingH + Gap;
    const int gridW = 4 * sceneTile.W + 3 * Gap * 2;
    // The scene grid is centred within the content width.
    const int gridX = Margin + (contentWidth - gridW) / 2;
    for (int i = 0; i < SceneCount; ++i) {
        Tile t = sceneTile;
        t.Name = "X" + std::to_string(i + 1);
        // Scene i goes to column i % 4 and row i / 4: i = 5 is X6, in column 1 of row 1.
        DrawTile(c, gridX + (i % 4) * (t.W + Gap * 2), y + (i / 4) * (TileHeight(t) + Gap * 2), t, byName);
    }
    y += scenesH;
    c.DrawText(Margin, y, "FACE FRAMES A11-A74 (3x) AND PANEL Z (2x)", HeadingScale, Heading);
    y += headingH + Gap;
    // Repeats the measuring loop's arithmetic, so each line lands where its height was counted.
    for (const auto& line : lines) {
        int x = Margin, h = 0;
        for (const auto& g : line) {
            for (const Tile& t : g) {
                DrawTile(c, x, y, t, byName);
                x += t.W + FrameGap;
                h = std::max(h, TileHeight(t));
            }
            // After a group, the FrameGap just added becomes GroupGap in total.
            x += GroupGap - FrameGap;
        }
        y += h + Gap * 2;
    }
    c.WritePng(png);
}

}  // namespace artgen
