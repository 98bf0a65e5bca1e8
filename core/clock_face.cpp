/*
 * Draws the three hands and the time and countdown readouts in one colour each frame. ShapesAt
 * works out the hand tips, texts and blink state once. With outlines on, DrawShapes then runs
 * twice: grown in a black or white edge colour, then plain. Both passes use the same shapes, so
 * the edge fits exactly. The colour is either a fixed table entry or a wandering one, whose red,
 * green and blue values bounce between 0 and 255 in random steps.
 */
#include "core/clock_face.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "core/clock_constants.h"
#include "core/color_table.h"

namespace tokivu {

namespace {

struct HandStyle {
    int16_t Length;
    int PenWidth;
};
constexpr HandStyle HourHand{48, 5};
constexpr HandStyle MinuteHand{67, 3};
constexpr HandStyle SecondHand{75, 1};

constexpr int TimeTextHeight = 20;
constexpr int CountdownTextHeight = 16;
constexpr int CountdownMinuteDigits = 3;

constexpr HandStyle Hands[] = {HourHand, MinuteHand, SecondHand};

// The share of light a channel of 0 to 255 gives, on the sRGB curve.
double LinearLight(uint32_t channel) {
    const double c = channel / 255.0;
    // Below 0.04045 the sRGB curve is a straight line; above, it follows the 2.4 power law.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

void ClockFace::Draw(const LocalTime& t, int16_t countdownMinutes, int8_t countdownSeconds) {
    const uint32_t color = PickDrawColor();
    const Shapes shapes = ShapesAt(t, countdownMinutes, countdownSeconds);
    if (outlined_ && (showHands_ || showReadouts_)) {
        // All edges first, then all bodies: the hands and digits share one
        // edge round their outside and none cuts into another.
        canvas_.SetColor(EdgeColor(color));
        canvas_.SetGrown(true);
        DrawShapes(shapes);
        canvas_.SetGrown(false);
    }
    canvas_.SetColor(color);
    DrawShapes(shapes);
}

ClockFace::Shapes ClockFace::ShapesAt(const LocalTime& t, int16_t countdownMinutes,
                                      int8_t countdownSeconds) const {
    Shapes s;
    // Degrees clockwise from 12. The hour hand moves 30 per hour plus half a degree per minute;
    // the minute hand moves a degree every 10 seconds; the second hand sweeps with the
    // milliseconds. At 3:30:00.500 this gives 105, 180 and 3. Hours past 12 give angles past 360,
    // which sin and cos treat as the hour less 12.
    const int16_t angles[] = {static_cast<int16_t>(t.Hour * 30 + t.Minute / 2),
                              static_cast<int16_t>((t.Minute * 60 + t.Second) / 10),
                              static_cast<int16_t>((t.Second * 1000 + t.Millisecond) * 6 / 1000)};
    for (int i = 0; i < 3; ++i) s.HandTips[i] = HandEnd(Hands[i].Length, angles[i]);

    // The time reads "HH:MM:SS"; DrawShapes passes the whole array size as the text length.
    ZeroPad(2, t.Hour, s.Time);
    s.Time[2] = ':';
    ZeroPad(2, t.Minute, s.Time + 3);
    s.Time[5] = ':';
    ZeroPad(2, t.Second, s.Time + 6);

    // The countdown reads "-MMM:SS", with three minute digits.
    s.Countdown[0] = '-';
    ZeroPad(CountdownMinuteDigits, countdownMinutes, s.Countdown + 1);
    s.Countdown[4] = ':';
    ZeroPad(2, countdownSeconds, s.Countdown + 5);

    // A blinking readout is hidden in the second half of every second.
    const bool blinkedOff = t.Millisecond >= 500;
    s.TimeShown = !(timeBlinks_ && blinkedOff);
    s.CountdownShown = !(countdownBlinks_ && blinkedOff);
    return s;
}

void ClockFace::DrawShapes(const Shapes& s) {
    if (showHands_) {
        // The second hand goes last so that it lies on top.
        for (int i = 0; i < 3; ++i) {
            canvas_.SetPenWidth(Hands[i].PenWidth);
            // Each hand is drawn from its tip to the centre, in the order hour, minute, second.
            canvas_.Line(s.HandTips[i].X, s.HandTips[i].Y, HandCenterX, HandCenterY);
        }
    }

    if (showReadouts_ && s.TimeShown) {
        canvas_.SetFontHeight(TimeTextHeight);
        std::string_view text(s.Time, sizeof s.Time);
        // Centred across the frame; the time rests on the bottom edge, and the countdown text at
        // the top.
        canvas_.TextOut((ClockWidth - canvas_.TextWidth(text)) / 2, ClockHeight - TimeTextHeight, text);
    }
    if (showReadouts_ && s.CountdownShown) {
        canvas_.SetFontHeight(CountdownTextHeight);
        const std::string_view text(s.Countdown, sizeof s.Countdown);
        canvas_.TextOut((ClockWidth - canvas_.TextWidth(text)) / 2, 0, text);
    }
}

// Only the three low bytes are read, red lowest, so a palette marker in the top byte does not
// count. Pure green gives 0.7152, so the edge is black; pure blue gives 0.0722, so the edge is
// white.
uint32_t ClockFace::EdgeColor(uint32_t color) {
    // Relative luminance; at about 0.18 black and white stand out equally.
    const double luminance = 0.2126 * LinearLight(color & 0xFF) + 0.7152 * LinearLight((color >> 8) & 0xFF) +
                             0.0722 * LinearLight((color >> 16) & 0xFF);
    constexpr uint32_t Black = 0x00000000, White = 0x00FFFFFF;
    return luminance > 0.179 ? Black : White;
}

void ClockFace::NextColor() {
    colorMode_ = static_cast<int8_t>(colorMode_ + 1);
    // After the last table index the mode switches to WanderingColor.
    if (colorMode_ > MaxColorIndex) colorMode_ = WanderingColor;
}

uint32_t ClockFace::PickDrawColor() {
    // Any mode outside the table's indexes 0 to 9 gets the wandering colour.
    if (colorMode_ >= 0 && colorMode_ <= MaxColorIndex) return ColorTable[colorMode_];
    const int16_t b = Wander(blue_);
    const int16_t g = Wander(green_);
    const int16_t r = Wander(red_);
    // Blue, green and red are packed as 0x00BBGGRR, with PaletteRelative added.
    return PaletteRelative + static_cast<uint32_t>(b) * 65536 + static_cast<uint32_t>(g) * 256 +
           static_cast<uint32_t>(r);
}

int16_t ClockFace::Wander(WanderingChannel& channel) {
    // Each call moves the channel by its step. On passing 0 or 255 it is clamped there and gets a
    // new step of RandomBelow(5) + 1, pointing back inwards: 253 with step 4 becomes 255, and the
    // next step is negative.
    channel.Value = static_cast<int16_t>(channel.Value + channel.Step);
    if (channel.Value < 0) {
        channel.Value = 0;
        channel.Step = static_cast<int8_t>(random_.RandomBelow(5) + 1);
    }
    if (channel.Value > 255) {
        channel.Value = 255;
        channel.Step = static_cast<int8_t>(-(random_.RandomBelow(5) + 1));
    }
    return channel.Value;
}

// Screen y grows downwards, so the cosine is subtracted: angle 90 with length 75 gives the tip
// (169, 81).
Point ClockFace::HandEnd(int16_t length, int16_t angle) {
    const double a = angle * std::numbers::pi / 180.0;
    // nearbyint rounds an exact half to the even neighbour.
    return {HandCenterX + static_cast<int32_t>(std::nearbyint(length * std::sin(a))),
            HandCenterY - static_cast<int32_t>(std::nearbyint(length * std::cos(a)))};
}

void ClockFace::ZeroPad(int width, int value, char* out) {
    // The offset of 10^9 leaves the low nine digits of a value unchanged, and only the last
    // `width` digits are written. So 7 at width 2 gives "07", and 1234 at width 3 gives "234".
    unsigned v = static_cast<unsigned>(value + 1000000000);
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

}  // namespace tokivu
