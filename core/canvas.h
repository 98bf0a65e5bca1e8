#pragma once
#include <cstdint>
#include <string_view>

namespace tokivu {

// The drawing surface of the back buffer, as the clock face uses it.
// Colours are 0x00BBGGRR, red in the low byte; a top byte of 0x02 marks a
// colour to be matched to the palette, which a true-colour surface draws as it is.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void SetColor(uint32_t color) = 0;  // pen and text
    virtual void SetPenWidth(int width) = 0;
    // A solid line; a one-pixel line leaves out its end point.
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    // Bold italic text whose whole character cell is `height` pixels high.
    virtual void SetFontHeight(int height) = 0;
    virtual int TextWidth(std::string_view text) = 0;
    // Transparent background; (x, y) is the top-left corner of the cell.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // While on, Line and TextOut draw their shapes grown by one pixel all
    // round (every pixel also paints its eight neighbours): drawn first in a
    // contrasting colour, they become the edge of the same shapes drawn next.
    // A surface that cannot grow its shapes draws them as they are, and the
    // shapes drawn next then cover them: the plain look.
    virtual void SetGrown(bool on) { (void)on; }
};

}  // namespace tokivu
