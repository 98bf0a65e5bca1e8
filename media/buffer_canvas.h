#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <map>

#include "core/canvas.h"

namespace tokivu {

// Draws the hands and read-outs on the back buffer, without anti-aliasing,
// the way the clock has always looked.
class BufferCanvas final : public Canvas {
public:
    // The face is pinned so that another installed font cannot move the read-outs.
    static constexpr const char* FontFamily = "DejaVu Sans";

    explicit BufferCanvas(QImage& buffer) : buffer_(buffer) {}
    ~BufferCanvas() override { End(); }

    void SetColor(uint32_t color) override;
    void SetPenWidth(int width) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void SetFontHeight(int height) override;
    int TextWidth(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;

    // Ends painting; the buffer may then be released or replaced.
    void End();

    // The bold italic font whose whole cell (ascent + descent) is `height` pixels.
    static QFont FontForCellHeight(int height);

private:
    QPainter& Painter();
    const QString& ToText(std::string_view text);

    QImage& buffer_;
    QPainter painter_;
    QColor color_;
    QRgb rgb_ = 0;
    int penWidth_ = 1;
    std::map<int, QFont> fonts_;  // filled on first use of each height
    QString text_;                // reused, so drawing a read-out does not allocate
};

}  // namespace tokivu
