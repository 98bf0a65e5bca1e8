/*
 * Draws lines and bitmap text straight into a 32-bit QImage held in buffer_. Each drawing call
 * takes one Pen, a snapshot of the pixel pointer, stride, size, colour and grown flag, and
 * Pen::Run fills horizontal spans clipped to the image. Glyph sets are cached per height in
 * glyphSets_, taken from the built-in tables when one exists for that height and otherwise
 * rendered from a Qt font into runs. SetFontHeight must come before TextWidth or TextOut, which
 * dereference glyphs_.
 */
#include "media/buffer_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/readout_glyphs.h"

namespace tokivu {

// 0x000080FF, say, gives red 0xFF, green 0x80 and blue 0x00.
void BufferCanvas::SetColor(uint32_t color) {
    // 0x00BBGGRR; the palette mark in the top byte means nothing on a true-colour surface.
    rgb_ = qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

void BufferCanvas::SetPenWidth(int width) { penWidth_ = width; }

BufferCanvas::Pen BufferCanvas::PenOnBuffer() {
    // bits() may detach a shared image: asked once per drawing call, not per pixel.
    return {reinterpret_cast<QRgb*>(buffer_.bits()),
            buffer_.bytesPerLine() / 4,
            buffer_.width(),
            buffer_.height(),
            rgb_,
            grown_};
}

void BufferCanvas::Pen::Run(int x, int y, int length) const {
    if (!Grown) return ClippedRun(x, y, length);
    // A grown pen thickens each span by one pixel on every side: a run at x 5, length 3, fills
    // rows y-1 to y+1 from x 4 to 8.
    for (int row = y - 1; row <= y + 1; ++row) ClippedRun(x - 1, row, length + 2);
}

void BufferCanvas::Pen::ClippedRun(int x, int y, int length) const {
    if (y < 0 || y >= Height) return;
    const int from = std::max(x, 0);
    const int to = std::min(x + length, Width);
    if (from < to) std::fill(Pixels + y * Stride + from, Pixels + y * Stride + to, Color);
}

void BufferCanvas::Line(int x1, int y1, int x2, int y2) {
    const Pen pen = PenOnBuffer();
    if (penWidth_ <= 1) {
        // Bresenham from the first point up to, but not including, the last.
        const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
        const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        int x = x1, y = y1;
        while (x != x2 || y != y2) {
            pen.Plot(x, y);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        return;
    }
    // A wide pen with round ends: every pixel within half the width of the segment.
    const double r = penWidth_ / 2.0;
    const int pad = (penWidth_ + 1) / 2;
    const double vx = x2 - x1, vy = y2 - y1, len2 = vx * vx + vy * vy;
    for (int y = std::min(y1, y2) - pad; y <= std::max(y1, y2) + pad; ++y) {
        int from = std::min(x1, x2) - pad, to = std::max(x1, x2) + pad;
        if (vy != 0) {
            // Only the part of the segment within r of this row can be within
            // r of its pixels: the rest of the row is skipped, a pixel to spare.
            double t0 = std::clamp((y - r - y1) / vy, 0.0, 1.0), t1 = std::clamp((y + r - y1) / vy, 0.0, 1.0);
            double xa = x1 + t0 * vx, xb = x1 + t1 * vx;
            if (xa > xb) std::swap(xa, xb);
            // Floor, ceil and one more pixel on each side keep rounding from cutting off an edge
            // pixel.
            from = std::max(from, static_cast<int>(std::floor(xa - r)) - 1);
            to = std::min(to, static_cast<int>(std::ceil(xb + r)) + 1);
        }
        // The pixels within r of a segment make one span a row.
        auto inside = [&](int x) {
            // t projects the pixel onto the segment and is clamped to its ends, which gives the
            // round caps; a zero-length segment uses t 0, drawing a disc around the first point.
            double t = len2 > 0 ? ((x - x1) * vx + (y - y1) * vy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x - (x1 + t * vx), ey = y - (y1 + t * vy);
            return ex * ex + ey * ey <= r * r;
        };
        while (from <= to && !inside(from)) ++from;
        while (to >= from && !inside(to)) --to;
        if (from <= to) pen.Run(from, y, to - from + 1);
    }
}

QFont BufferCanvas::FontForCellHeight(int height) {
    QFont font(QString::fromLatin1(FontFamily));
    font.setBold(true);
    font.setItalic(true);
    font.setStyleStrategy(QFont::NoAntialias);
    // The largest pixel size whose cell still fits the asked height.
    for (int size = height; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= height) break;
    }
    return font;
}

BufferCanvas::GlyphSet BufferCanvas::RenderGlyphSet(int height) {
    const QFont font = FontForCellHeight(height);
    const QFontMetrics metrics(font);
    GlyphSet set;
    set.Height = height;
    // A margin of half the height on each side of the advance catches the parts of slanted bold
    // italic glyphs that reach past it.
    set.Overhang = height / 2;
    for (const char* c = GlyphChars; *c; ++c) {
        Glyph& g = set.Glyphs[static_cast<unsigned char>(*c)];
        const QChar ch = QLatin1Char(*c);
        g.Advance = metrics.horizontalAdvance(ch);
        g.Width = g.Advance + 2 * set.Overhang;
        QImage cell(g.Width, height, QImage::Format_Grayscale8);
        cell.fill(0);
        {
            QPainter p(&cell);
            p.setFont(font);
            p.setPen(Qt::white);
            // Drawn on the baseline at the font's ascent, offset by the overhang margin.
            p.drawText(set.Overhang, metrics.ascent(), QString(ch));
        }
        for (int y = 0; y < height; ++y) {
            const uchar* row = cell.constScanLine(y);
            for (int x = 0; x < g.Width;) {
                // Grey levels from 128 up count as ink, and each row's ink is stored as runs of
                // consecutive pixels.
                if (row[x] < 128) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < g.Width && row[x] >= 128) ++x;
                g.Runs.push_back(
                    {static_cast<int16_t>(start), static_cast<int16_t>(y), static_cast<int16_t>(x - start)});
            }
        }
    }
    return set;
}

std::optional<BufferCanvas::GlyphSet> BufferCanvas::BuiltInGlyphSet(int height) {
    for (const ReadoutGlyphHeight& built : ReadoutGlyphHeights()) {
        if (built.Height != height) continue;
        GlyphSet set;
        set.Height = height;
        set.Overhang = built.Overhang;
        for (const ReadoutGlyph& glyph : built.Glyphs) {
            Glyph& g = set.Glyphs[static_cast<unsigned char>(glyph.Char)];
            g.Advance = glyph.Advance;
            g.Width = glyph.Width;
            for (const ReadoutGlyphRun& run : built.Runs.subspan(glyph.FirstRun, glyph.RunCount))
                g.Runs.push_back({run.X, run.Y, run.Length});
        }
        return set;
    }
    return std::nullopt;
}

void BufferCanvas::SetFontHeight(int height) {
    auto it = glyphSets_.find(height);
    if (it == glyphSets_.end()) {
        std::optional<GlyphSet> set = BuiltInGlyphSet(height);
        // A set, once made, stays cached for the canvas's lifetime, so each height is rendered at
        // most once.
        it = glyphSets_.emplace(height, set ? std::move(*set) : RenderGlyphSet(height)).first;
    }
    glyphs_ = &it->second;
}

int BufferCanvas::TextWidth(std::string_view text) {
    int width = 0;
    // Masking to 7 bits makes any byte index one of the first 128 glyphs.
    for (char c : text) width += glyphs_->Glyphs[static_cast<unsigned char>(c) & 0x7F].Advance;
    return width;
}

void BufferCanvas::TextOut(int x, int y, std::string_view text) {
    // Transparent background: only the characters' own pixels are drawn.
    const Pen pen = PenOnBuffer();
    for (char c : text) {
        const Glyph& g = glyphs_->Glyphs[static_cast<unsigned char>(c) & 0x7F];
        // Runs were recorded with the overhang margin, so drawing starts that far left of the pen
        // position, while the advance leaves the margin out.
        const int left = x - glyphs_->Overhang;
        for (const Glyph::Run& run : g.Runs) pen.Run(left + run.X, y + run.Y, run.Length);
        x += g.Advance;
    }
}

}  // namespace tokivu
