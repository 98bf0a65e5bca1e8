#pragma once
#include <cstdint>

#include "core/canvas.h"
#include "core/point.h"
#include "core/random_source.h"
#include "core/time_source.h"

namespace tokivu {

// Everything drawn over the picture: the analog hands, the time read-out at
// the bottom and the countdown read-out at the top, in a fixed colour or in
// one that wanders slowly through all colours.
class ClockFace {
public:
    ClockFace(Canvas& canvas, RandomSource& random) : canvas_(canvas), random_(random) {}

    void Draw(const LocalTime& time, int16_t countdownMinutes, int8_t countdownSeconds);

    bool ShowHands() const { return showHands_; }
    bool ShowReadouts() const { return showReadouts_; }
    void SetShowHands(bool on) { showHands_ = on; }
    void SetShowReadouts(bool on) { showReadouts_ = on; }
    // A one-pixel edge in a contrasting colour around the hands and read-outs,
    // so that they stay readable over pale and dark pictures alike.
    bool Outlined() const { return outlined_; }
    void SetOutlined(bool on) { outlined_ = on; }
    // A read-out of what rings blinks: shown in the first half of each
    // second, hidden in the second.
    void SetBlinking(bool time, bool countdown) {
        timeBlinks_ = time;
        countdownBlinks_ = countdown;
    }

    // -1: the wandering colour; 0 to 9: a fixed colour of ColorTable. Any
    // other value (only a hand-edited settings file gives one) wanders too.
    int8_t ColorMode() const { return colorMode_; }
    void SetColorMode(int8_t mode) { colorMode_ = mode; }
    void UseWanderingColor() { colorMode_ = WanderingColor; }
    // The next fixed colour; after the last one, the wandering colour.
    void NextColor();

    // The colour of this frame; the wandering colour moves on by one step.
    uint32_t PickDrawColor();

    // The edge around a colour: black around light colours, white around dark
    // ones, whichever stands out more (the palette mark is ignored).
    static uint32_t EdgeColor(uint32_t color);

    // Where a hand of this length ends at this angle (degrees clockwise from 12).
    static Point HandEnd(int16_t length, int16_t angle);
    // Writes the last `width` digits of value + 1000000000 into out.
    static void ZeroPad(int width, int value, char* out);

    static constexpr int8_t WanderingColor = -1;

    // One channel of the wandering colour: a value of 0 to 255 moving by a step.
    struct WanderingChannel {
        int16_t Value;
        int8_t Step;
    };
    // Moves the channel one step on; at either end it bounces off with a new
    // random speed of 1 to 5.
    int16_t Wander(WanderingChannel& channel);
    const WanderingChannel& Blue() const { return blue_; }
    const WanderingChannel& Green() const { return green_; }
    const WanderingChannel& Red() const { return red_; }

private:
    // What one frame draws, worked out once for both the edge and the body.
    struct Shapes {
        Point HandTips[3];
        char Time[8];
        char Countdown[7];
        bool TimeShown, CountdownShown;  // false in a blink's off half
    };
    Shapes ShapesAt(const LocalTime& time, int16_t countdownMinutes, int8_t countdownSeconds) const;
    void DrawShapes(const Shapes& shapes);

    Canvas& canvas_;
    RandomSource& random_;
    bool showHands_ = true;
    bool showReadouts_ = true;
    bool outlined_ = true;
    bool timeBlinks_ = false;
    bool countdownBlinks_ = false;
    int8_t colorMode_ = WanderingColor;
    WanderingChannel blue_{255, -3};
    WanderingChannel green_{255, -2};
    WanderingChannel red_{255, -1};
};

}  // namespace tokivu
