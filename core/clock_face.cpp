#include "core/clock_face.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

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

}  // namespace

void ClockFace::Draw(const LocalTime& t, int16_t countdownMinutes, int8_t countdownSeconds) {
    canvas_.SetColor(PickDrawColor());

    if (showHands_) {
        const int16_t hourAngle = static_cast<int16_t>(t.Hour * 30 + t.Minute / 2);
        const int16_t minuteAngle = static_cast<int16_t>((t.Minute * 60 + t.Second) / 10);
        const int16_t secondAngle = static_cast<int16_t>((t.Second * 1000 + t.Millisecond) * 6 / 1000);
        // The second hand goes last so that it lies on top.
        for (const auto& [hand, angle] : {std::pair{HourHand, hourAngle}, std::pair{MinuteHand, minuteAngle},
                                          std::pair{SecondHand, secondAngle}}) {
            canvas_.SetPenWidth(hand.PenWidth);
            const Point tip = HandEnd(hand.Length, angle);
            canvas_.Line(tip.X, tip.Y, HandCenterX, HandCenterY);
        }
    }

    const bool blinkedOff = t.Millisecond >= 500;
    if (showReadouts_ && !(timeBlinks_ && blinkedOff)) {
        char time[8];
        ZeroPad(2, t.Hour, time);
        time[2] = ':';
        ZeroPad(2, t.Minute, time + 3);
        time[5] = ':';
        ZeroPad(2, t.Second, time + 6);
        canvas_.SetFontHeight(TimeTextHeight);
        std::string_view text(time, sizeof time);
        canvas_.TextOut((ClockWidth - canvas_.TextWidth(text)) / 2, ClockHeight - TimeTextHeight, text);
    }
    if (showReadouts_ && !(countdownBlinks_ && blinkedOff)) {
        char countdown[7];
        countdown[0] = '-';
        ZeroPad(CountdownMinuteDigits, countdownMinutes, countdown + 1);
        countdown[4] = ':';
        ZeroPad(2, countdownSeconds, countdown + 5);
        canvas_.SetFontHeight(CountdownTextHeight);
        const std::string_view text(countdown, sizeof countdown);
        canvas_.TextOut((ClockWidth - canvas_.TextWidth(text)) / 2, 0, text);
    }
}

void ClockFace::NextColor() {
    colorMode_ = static_cast<int8_t>(colorMode_ + 1);
    if (colorMode_ > MaxColorIndex) colorMode_ = WanderingColor;
}

uint32_t ClockFace::PickDrawColor() {
    if (colorMode_ >= 0 && colorMode_ <= MaxColorIndex) return ColorTable[colorMode_];
    const int16_t b = Wander(blue_);
    const int16_t g = Wander(green_);
    const int16_t r = Wander(red_);
    return PaletteRelative + static_cast<uint32_t>(b) * 65536 + static_cast<uint32_t>(g) * 256 +
           static_cast<uint32_t>(r);
}

int16_t ClockFace::Wander(WanderingChannel& channel) {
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

Point ClockFace::HandEnd(int16_t length, int16_t angle) {
    const double a = angle * std::numbers::pi / 180.0;
    // nearbyint rounds an exact half to the even neighbour.
    return {HandCenterX + static_cast<int32_t>(std::nearbyint(length * std::sin(a))),
            HandCenterY - static_cast<int32_t>(std::nearbyint(length * std::cos(a)))};
}

void ClockFace::ZeroPad(int width, int value, char* out) {
    unsigned v = static_cast<unsigned>(value + 1000000000);
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

}  // namespace tokivu
