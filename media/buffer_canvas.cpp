#include "media/buffer_canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <cstdlib>

namespace tokivu {

QPainter& BufferCanvas::Painter() {
    if (!painter_.isActive()) {
        painter_.begin(&buffer_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setBackgroundMode(Qt::TransparentMode);
        painter_.setBrush(Qt::NoBrush);
    }
    return painter_;
}

void BufferCanvas::End() {
    if (painter_.isActive()) painter_.end();
}

void BufferCanvas::SetColor(uint32_t color) {
    // $00BBGGRR; the palette-relative top byte needs no palette on a true-colour surface.
    color_ = QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>((color >> 16) & 0xFF));
    rgb_ = color_.rgb();
}

void BufferCanvas::SetPenWidth(int width) { penWidth_ = width; }

void BufferCanvas::Line(int x1, int y1, int x2, int y2) {
    if (penWidth_ <= 1) {
        // Bresenham from the first point up to, but not including, the last.
        const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
        const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        int x = x1, y = y1;
        while (x != x2 || y != y2) {
            if (x >= 0 && y >= 0 && x < buffer_.width() && y < buffer_.height())
                reinterpret_cast<QRgb*>(buffer_.scanLine(y))[x] = rgb_;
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
    QPainter& p = Painter();
    p.setPen(QPen(color_, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(x1, y1, x2, y2);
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

void BufferCanvas::SetFontHeight(int height) {
    auto it = fonts_.find(height);
    if (it == fonts_.end()) it = fonts_.emplace(height, FontForCellHeight(height)).first;
    Painter().setFont(it->second);
}

const QString& BufferCanvas::ToText(std::string_view text) {
    text_.resize(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) text_[static_cast<qsizetype>(i)] = QLatin1Char(text[i]);
    return text_;
}

int BufferCanvas::TextWidth(std::string_view text) {
    return Painter().fontMetrics().horizontalAdvance(ToText(text));
}

void BufferCanvas::TextOut(int x, int y, std::string_view text) {
    QPainter& p = Painter();
    p.setPen(color_);
    p.drawText(x, y + p.fontMetrics().ascent(), ToText(text));
}

}  // namespace tokivu
