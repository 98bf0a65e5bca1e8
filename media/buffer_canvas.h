#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "core/canvas.h"

namespace tokivu {

// Draws the hands and read-outs on the back buffer, without anti-aliasing,
// the way the clock has always looked. Everything it needs per tick is
// prepared once, so that drawing a frame allocates nothing.
class BufferCanvas final : public Canvas {
public:
    // The face is pinned so that another installed font cannot move the read-outs.
    static constexpr const char* FontFamily = "DejaVu Sans";
    // The only characters the read-outs use.
    static constexpr const char* GlyphChars = "-0123456789:";

    explicit BufferCanvas(QImage& buffer) : buffer_(buffer) {}

    void SetColor(uint32_t color) override;
    void SetPenWidth(int width) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void SetFontHeight(int height) override;
    int TextWidth(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;
    void SetGrown(bool on) override { grown_ = on; }

    // The bold italic font whose whole cell (ascent + descent) is `height` pixels.
    static QFont FontForCellHeight(int height);

    // One character of the font as a 1-bit mask over its cell, with room on
    // both sides for the slant.
    struct Glyph {
        int Advance = 0;
        int Width = 0;
        // The mask's set pixels, row by row, as runs along a row.
        struct Run {
            int16_t X, Y, Length;
        };
        std::vector<Run> Runs;
    };
    struct GlyphSet {
        int Height = 0;
        int Overhang = 0;  // mask columns left of the pen position
        std::array<Glyph, 128> Glyphs;
    };
    // The read-outs' characters drawn with the font at that height.
    static GlyphSet RenderGlyphSet(int height);
    // The same as built into the program for the heights the clock draws,
    // so that no font need be looked for before the first frame (see
    // media/readout_glyphs.h); empty for any other height.
    static std::optional<GlyphSet> BuiltInGlyphSet(int height);

private:
    // The buffer's pixels and the colour, for one drawing call.
    struct Pen {
        QRgb* Pixels;
        qsizetype Stride;  // pixels from one row to the next
        int Width, Height;
        QRgb Color;
        bool Grown;  // every pixel also paints its eight neighbours
        void Plot(int x, int y) const { Run(x, y, 1); }
        // Pixels x to x + length - 1 of row y (grown: one more all round).
        void Run(int x, int y, int length) const;
        // The same, those inside the buffer only.
        void ClippedRun(int x, int y, int length) const;
    };
    Pen PenOnBuffer();

    QImage& buffer_;
    QRgb rgb_ = 0;
    int penWidth_ = 1;
    bool grown_ = false;
    std::map<int, GlyphSet> glyphSets_;  // filled on first use of each height
    const GlyphSet* glyphs_ = nullptr;
};

}  // namespace tokivu
