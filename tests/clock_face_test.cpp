// Hands, read-outs and the colour of each tick.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "core/color_table.h"
#include "media/buffer_canvas.h"
#include "media/picture_store.h"
#include "tests/fakes.h"

namespace tokivu::test {
namespace {

// Builds a `LocalTime`; milliseconds default to 0 for the whole-second cases.
LocalTime At(int h, int m, int s, int ms = 0) { return {h, m, s, ms}; }

// A clock face on a recording canvas, in the plain look (the edge is drawn
// over a real buffer below).
struct FaceRig {
    // The face is declared after the canvas and the random source it is built on, so both exist
    // when it is made.
    RecordingCanvas Canvas;
    ScriptedRandom Random;
    ClockFace Face{Canvas, Random};
    FaceRig() { Face.SetOutlined(false); }
    // Countdown minutes and seconds default to 0 for tests that only care about the time.
    void Draw(const LocalTime& time, int16_t minutes = 0, int8_t seconds = 0) {
        Face.Draw(time, minutes, seconds);
    }
};

// Where each hand's tip should be for `Time`. The hands pivot at (94, 81).
struct HandCase {
    LocalTime Time;
    Point Hour, Minute, Second;
};

// Tips lie 48, 67 and 75 pixels from the pivot. At 0:00 they sit straight above it, at (94, 33),
// (94, 14) and (94, 6). 3:00 puts the hour 48 to the right, at (142, 81). 0:00 and 12:00, and 3:00
// and 15:00, agree. At 23:59:59.999 every tip is one pixel left of twelve, at x 93.
const HandCase HandCases[] = {
    {At(0, 0, 0), {94, 33}, {94, 14}, {94, 6}},         {At(12, 0, 0), {94, 33}, {94, 14}, {94, 6}},
    {At(3, 0, 0), {142, 81}, {94, 14}, {94, 6}},        {At(15, 0, 0), {142, 81}, {94, 14}, {94, 6}},
    {At(6, 0, 0), {94, 129}, {94, 14}, {94, 6}},        {At(18, 30, 0), {82, 127}, {94, 148}, {94, 6}},
    {At(23, 59, 59, 999), {93, 33}, {93, 14}, {93, 6}},
};

// Read-outs are off and a fixed colour is chosen, so exactly three lines are drawn: hour, minute,
// second, in that order. Each runs from its tip to the pivot with pen widths 5, 3 and 1.
TEST(Hands, TipsOfTheEdgeCasesAreWhereTheLinesStart) {
    for (const HandCase& c : HandCases) {
        FaceRig rig;
        rig.Face.SetShowReadouts(false);
        rig.Face.SetColorMode(0);
        rig.Draw(c.Time);
        ASSERT_EQ(rig.Canvas.Lines.size(), 3u);
        const Point tips[] = {c.Hour, c.Minute, c.Second};
        const int widths[] = {5, 3, 1};
        for (int i = 0; i < 3; ++i) {
            const LineCall& l = rig.Canvas.Lines[i];
            EXPECT_EQ((Point{l.X1, l.Y1}), tips[i]) << c.Time.Hour << ":" << c.Time.Minute << " hand " << i;
            EXPECT_EQ(l.X2, 94);
            EXPECT_EQ(l.Y2, 81);
            EXPECT_EQ(l.Width, widths[i]);
        }
    }
}

// Drawn on a real buffer, each tip pixel must carry the hand's colour, so the tip end of each line
// is painted.
TEST(Hands, DrawnFrameHasTheTipsInTheColourAndLeavesThePivotToTheThickHands) {
    PictureStore store;
    store.NewBuffer(PictureSlot::BackBuffer);
    QImage& buffer = store.Picture(PictureSlot::BackBuffer);
    for (const HandCase& c : HandCases) {
        buffer.fill(Qt::black);
        BufferCanvas canvas(buffer);
        ScriptedRandom random;
        ClockFace face(canvas, random);
        face.SetShowReadouts(false);
        face.SetColorMode(3);  // yellow
        face.Draw(c.Time, 0, 0);
        for (const Point& tip : {c.Hour, c.Minute, c.Second})
            EXPECT_EQ(buffer.pixel(tip.X, tip.Y), qRgb(255, 255, 0)) << tip.X << "," << tip.Y;
    }
    // A lone one-pixel line leaves its end, the pivot, unpainted.
    buffer.fill(Qt::black);
    // A single one-pixel line from (94, 6) to (94, 81) paints its start and (94, 80), but leaves
    // its end pixel black. The pivot is therefore covered only by the wider hands.
    BufferCanvas canvas(buffer);
    canvas.SetColor(ColorTable[0]);
    canvas.SetPenWidth(1);
    canvas.Line(94, 6, 94, 81);
    EXPECT_EQ(buffer.pixel(94, 80), qRgb(255, 255, 255));
    EXPECT_EQ(buffer.pixel(94, 81), qRgb(0, 0, 0));
    EXPECT_EQ(buffer.pixel(94, 6), qRgb(255, 255, 255));
}

// A wide hand covers exactly the pixels within half its width of the
// segment, at every angle the hands take and over the buffer's edges.
TEST(Hands, AWidePenPaintsExactlyThePixelsWithinHalfItsWidth) {
    // For each width, a line of length 100 from the pivot is drawn every 3 degrees. At many angles
    // it runs past the buffer's border. Every pixel is then checked against the exact rule.
    PictureStore store;
    store.NewBuffer(PictureSlot::BackBuffer);
    QImage& buffer = store.Picture(PictureSlot::BackBuffer);
    BufferCanvas canvas(buffer);
    canvas.SetColor(ColorTable[0]);
    for (int width : {2, 3, 5, 8}) {
        canvas.SetPenWidth(width);
        const double r = width / 2.0;
        for (int degrees = 0; degrees < 360; degrees += 3) {
            const double a = degrees * 3.14159265358979 / 180;
            const int x1 = 94, y1 = 81;
            const int x2 = x1 + static_cast<int>(std::lround(100 * std::sin(a)));
            const int y2 = y1 - static_cast<int>(std::lround(100 * std::cos(a)));
            buffer.fill(Qt::black);
            canvas.Line(x2, y2, x1, y1);
            // `vx, vy` is the segment from its far end to the pivot, and `len2` is its squared
            // length, used to project each pixel onto it.
            const double vx = x1 - x2, vy = y1 - y2, len2 = vx * vx + vy * vy;
            int wrong = 0;
            for (int y = 0; y < buffer.height(); ++y)
                for (int x = 0; x < buffer.width(); ++x) {
                    // `t` is the pixel's projection onto the segment, clamped to 0..1 so that
                    // points beyond either end measure to that end. `ex, ey` is the offset from
                    // the nearest point. A pixel counts as wrong when being within `r` and being
                    // painted white disagree. For example, width 5 gives r = 2.5, so a pixel
                    // exactly 2.5 away must be painted.
                    const double t = std::clamp(((x - x2) * vx + (y - y2) * vy) / len2, 0.0, 1.0);
                    const double ex = x - (x2 + t * vx), ey = y - (y2 + t * vy);
                    wrong += (ex * ex + ey * ey <= r * r) != (buffer.pixel(x, y) == qRgb(255, 255, 255));
                }
            EXPECT_EQ(wrong, 0) << "width " << width << " at " << degrees << " degrees";
        }
    }
}

// Every channel starts at 255 with steps -3, -2 and -1. The first pick therefore gives 252, 253
// and 254, packed as `0x02FCFDFE`.
TEST(Colours, FirstWanderingTickAndTheBounces) {
    FaceRig rig;
    EXPECT_EQ(rig.Face.PickDrawColor(), 0x02FCFDFEu);  // blue 252, green 253, red 254
    EXPECT_EQ(rig.Face.Blue().Step, -3);
    EXPECT_EQ(rig.Face.Green().Step, -2);
    EXPECT_EQ(rig.Face.Red().Step, -1);

    struct Case {
        int16_t value;
        int8_t step;
        int draw;  // scripted RandomBelow(5), or -1 for none
        int16_t newValue;
        int8_t newStep;
    };
    // 2 - 3 goes below 0, so it clamps to 0 and takes step 2 + 1 = 3. 253 + 5 clamps to 255, with
    // step -(4 + 1) = -5. 3 - 3 lands exactly on 0 without a draw. 0 - 3 then bounces with draw 0,
    // giving step 1. 100 + 4 = 104 stays in range.
    const Case cases[] = {
        {2, -3, 2, 0, 3},      // below 0: clamped, new step 1..5
        {253, 5, 4, 255, -5},  // above 255: clamped, new step -5..-1
        {3, -3, -1, 0, -3},    // lands on 0: keeps its step
        {0, -3, 0, 0, 1},      // and bounces on the next step
        {255, 1, 0, 255, -1}, {100, 4, -1, 104, 4},
    };
    for (const Case& c : cases) {
        // The script and the log are cleared, so `Asked` counts only this call's draws.
        rig.Random.Script.clear();
        rig.Random.Asked.clear();
        if (c.draw >= 0) rig.Random.Script.push_back(c.draw);
        ClockFace::WanderingChannel channel{c.value, c.step};
        EXPECT_EQ(rig.Face.Wander(channel), c.newValue);
        EXPECT_EQ(channel.Value, c.newValue);
        EXPECT_EQ(channel.Step, c.newStep) << c.value << " " << int(c.step);
        // The random source is asked only when a step leaves 0..255.
        EXPECT_EQ(rig.Random.Asked.size(), c.draw >= 0 ? 1u : 0u);
    }
}

// In fixed modes 0–9, 300 draws paint `ColorTable[mode]`. The wandering channels keep their
// starting values and steps, and the random source is never asked.
TEST(Colours, FixedColoursLeaveTheWanderingOneStill) {
    for (int8_t mode = 0; mode <= 9; ++mode) {
        FaceRig rig;
        rig.Face.SetColorMode(mode);
        for (int i = 0; i < 300; ++i) rig.Draw(At(10, 0, 0));
        EXPECT_EQ(rig.Canvas.Colors.back(), ColorTable[mode]);
        EXPECT_EQ(rig.Face.Blue().Value, 255);
        EXPECT_EQ(rig.Face.Red().Value, 255);
        EXPECT_EQ(rig.Face.Green().Step, -2);
        EXPECT_TRUE(rig.Random.Asked.empty());
    }
}

// Modes outside 0–9 wander even when nothing is drawn. Two ticks move the channels from 255 by
// twice their steps: 249, 251 and 253, which is `0x02F9FBFD`.
TEST(Colours, WandersWithNothingDrawnAndForHandEditedModes) {
    for (int8_t mode : {int8_t(-1), int8_t(-128), int8_t(10), int8_t(127)}) {
        FaceRig rig;
        rig.Face.SetShowHands(false);
        rig.Face.SetShowReadouts(false);
        rig.Face.SetColorMode(mode);
        rig.Draw(At(10, 0, 0));
        rig.Draw(At(10, 0, 0));
        EXPECT_TRUE(rig.Canvas.Lines.empty());
        EXPECT_TRUE(rig.Canvas.Texts.empty());
        EXPECT_EQ(rig.Canvas.Colors.back(), 0x02F9FBFDu) << int(mode);
    }
}

// Hands are hidden, so only the two texts are recorded: the time first, then the countdown.
TEST(ReadOuts, TextsAndPlaces) {
    struct Case {
        LocalTime Time;
        int16_t Minutes;
        int8_t Seconds;
        const char* TimeText;
        const char* CountdownText;
    };
    // The countdown shows three-digit minutes after a minus sign. 300 minutes 9 seconds reads
    // "-300:09".
    const Case cases[] = {
        {At(9, 5, 7), 0, 0, "09:05:07", "-000:00"},
        {At(21, 5, 7), 15, 8, "21:05:07", "-015:08"},
        {At(0, 0, 0), 300, 9, "00:00:00", "-300:09"},
    };
    for (const Case& c : cases) {
        FaceRig rig;
        rig.Face.SetShowHands(false);
        rig.Draw(c.Time, c.Minutes, c.Seconds);
        ASSERT_EQ(rig.Canvas.Texts.size(), 2u);
        const TextCall& t = rig.Canvas.Texts[0];
        EXPECT_EQ(t.Text, c.TimeText);
        EXPECT_EQ(t.Height, 20);
        // Centred across 189 pixels. This assumes a width of 72 for the eight-character time and
        // 63 for the seven-character countdown.
        EXPECT_EQ(t.X, (189 - 72) / 2);
        EXPECT_EQ(t.Y, 143);
        const TextCall& d = rig.Canvas.Texts[1];
        EXPECT_EQ(d.Text, c.CountdownText);
        EXPECT_EQ(d.Height, 16);
        EXPECT_EQ(d.X, (189 - 63) / 2);
        EXPECT_EQ(d.Y, 0);
    }
}

// The font for a cell is bold italic, and is the largest pixel size whose height still fits: one
// pixel more no longer fits.
TEST(ReadOuts, DrawnTextLiesCentredInItsCellWithTheMeasuredWidth) {
    for (int height : {20, 16}) {
        const QFont font = BufferCanvas::FontForCellHeight(height);
        EXPECT_TRUE(font.bold() && font.italic());
        EXPECT_LE(QFontMetrics(font).height(), height);
        QFont bigger = font;
        bigger.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(bigger).height(), height);
    }

    PictureStore store;
    store.NewBuffer(PictureSlot::BackBuffer);
    QImage& buffer = store.Picture(PictureSlot::BackBuffer);
    buffer.fill(Qt::black);
    BufferCanvas canvas(buffer);
    canvas.SetColor(ColorTable[0]);
    canvas.SetFontHeight(20);
    const int w = canvas.TextWidth("09:05:07");
    canvas.TextOut((189 - w) / 2, 143, "09:05:07");
    // The sentinels lie outside the buffer, so the first inked pixel replaces them.
    int minX = 999, maxX = -1, minY = 999;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            if (buffer.pixel(x, y) != qRgb(0, 0, 0)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
            }
    EXPECT_GE(minY, 143);
    // The ink lies within the measured box, roughly centred on the window.
    EXPECT_GE(minX, (189 - w) / 2 - 2);
    EXPECT_LE(maxX, (189 - w) / 2 + w + 2);
    // 94 is the middle of the 189-pixel width. The ink's centre may drift by up to 6 pixels from
    // it.
    EXPECT_NEAR((minX + maxX) / 2.0, 94, 6);
}

TEST(Outline, BlackRoundLightColoursAndWhiteRoundDarkOnes) {
    const uint32_t black = 0x00000000, white = 0x00FFFFFF;
    const uint32_t edges[] = {black, white, black, black, white, black, black, white, black, white};
    // Each palette colour's expected edge, by index 0 to 9. Light colours take black and dark ones
    // white.
    for (int i = 0; i <= 9; ++i) EXPECT_EQ(ClockFace::EdgeColor(ColorTable[i]), edges[i]) << i;
    // The wandering colour: its palette mark does not count.
    EXPECT_EQ(ClockFace::EdgeColor(0x02FCFDFE), black);
    // Judged by its colour alone, the light `0x02FCFDFE` takes a black edge and the dark
    // `0x02200810` a white one.
    EXPECT_EQ(ClockFace::EdgeColor(0x02200810), white);
}

// With the edge, every pixel of the plain hands and read-outs is as it was,
// every other pixel that touches one of them (sideways or corner to corner)
// takes the edge colour, and nothing else changes; also where the shapes meet
// each other and the buffer's borders.
TEST(Outline, OnePixelEdgeRoundTheHandsAndDigitsTogether) {
    struct Case {
        LocalTime Time;
        int16_t Minutes;
        int8_t Seconds;
        int8_t Color;
        QRgb Edge;
    };
    const Case cases[] = {
        {At(10, 8, 30), 12, 34, 3, qRgb(0, 0, 0)},             // yellow, edged black
        {At(18, 30, 0), 300, 0, 9, qRgb(255, 255, 255)},       // black; the minute hand reaches the time
        {At(23, 59, 59, 999), 0, 59, 1, qRgb(255, 255, 255)},  // blue; the hands on one another
    };
    // A background no hand or text colour matches, so "inked" can mean simply "differs from the
    // ground".
    const QRgb ground = qRgb(120, 90, 60);
    PictureStore store;
    store.NewBuffer(PictureSlot::BackBuffer);
    QImage& buffer = store.Picture(PictureSlot::BackBuffer);
    for (const Case& c : cases) {
        // Each case draws first plain, then outlined, on the same buffer. A copy of the plain
        // result is kept to derive what the outlined one must be.
        QImage plain;
        for (bool outlined : {false, true}) {
            buffer.fill(ground);
            BufferCanvas canvas(buffer);
            ScriptedRandom random;
            ClockFace face(canvas, random);
            face.SetColorMode(c.Color);
            face.SetOutlined(outlined);
            face.Draw(c.Time, c.Minutes, c.Seconds);
            if (!outlined) plain = buffer.copy();
        }
        // Pixels outside the buffer count as not inked, so pixels on the border are judged by
        // their in-buffer neighbours only.
        auto inked = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < plain.width() && y < plain.height() && plain.pixel(x, y) != ground;
        };
        int wrong = 0, edge = 0;
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x) {
                bool touches = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) touches = touches || inked(x + dx, y + dy);
                // An inked pixel keeps its plain colour. A non-inked pixel with an inked pixel
                // among its eight neighbours takes the edge colour. Every other pixel stays
                // ground.
                const QRgb expected = inked(x, y) ? plain.pixel(x, y) : touches ? c.Edge : ground;
                wrong += buffer.pixel(x, y) != expected;
                edge += !inked(x, y) && touches;
            }
        EXPECT_EQ(wrong, 0) << "colour " << int(c.Color);
        // Requiring over 500 edge pixels shows that the outline was actually drawn.
        EXPECT_GT(edge, 500) << "colour " << int(c.Color);
    }
}

// `ZeroPad` writes exactly that many digits, with no terminator, keeping the number's last digits.
// 7 in 3 gives "007". 300 in 2 gives "00".
TEST(ZeroPadding, LastDigitsOfTheNumber) {
    char out[3];
    ClockFace::ZeroPad(3, 7, out);
    EXPECT_EQ(std::string(out, 3), "007");
    ClockFace::ZeroPad(2, 300, out);
    EXPECT_EQ(std::string(out, 2), "00");
    ClockFace::ZeroPad(3, 300, out);
    EXPECT_EQ(std::string(out, 3), "300");
}

}  // namespace
}  // namespace tokivu::test
