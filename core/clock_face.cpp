#include <cmath>
#include <numbers>

#include "core/clock.h"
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

}  // namespace

void Clock::DrawClockFace(const LocalTime& t) {
    canvas_.SetColor(PickDrawColor());

    if (State.AnaMode) {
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

    if (State.DigMode) {
        char time[8];
        ZeroPad(2, t.Hour, time);
        time[2] = ':';
        ZeroPad(2, t.Minute, time + 3);
        time[5] = ':';
        ZeroPad(2, t.Second, time + 6);
        canvas_.SetFontHeight(TimeTextHeight);
        std::string_view text(time, sizeof time);
        canvas_.TextOut((ClockWidth - canvas_.TextWidth(text)) / 2, ClockHeight - TimeTextHeight, text);

        char countdown[7];
        countdown[0] = '-';
        ZeroPad(TimerDigits, State.TimerMinutes, countdown + 1);
        countdown[4] = ':';
        ZeroPad(2, State.TimerSeconds, countdown + 5);
        canvas_.SetFontHeight(CountdownTextHeight);
        text = std::string_view(countdown, sizeof countdown);
        canvas_.TextOut((ClockWidth - canvas_.TextWidth(text)) / 2, 0, text);
    }
}

uint32_t Clock::PickDrawColor() {
    ClockState& s = State;
    // 10..127 only come from a hand-edited settings file: they wander too.
    if (s.ColorMode >= 0 && s.ColorMode <= MaxColorIndex) return ColorTable[s.ColorMode];
    const int16_t b = WanderChannel(s.WanderBlue, s.WanderBlueStep);
    const int16_t g = WanderChannel(s.WanderGreen, s.WanderGreenStep);
    const int16_t r = WanderChannel(s.WanderRed, s.WanderRedStep);
    return PaletteRelative + static_cast<uint32_t>(b) * 65536 + static_cast<uint32_t>(g) * 256 +
           static_cast<uint32_t>(r);
}

int16_t Clock::WanderChannel(int16_t& value, int8_t& step) {
    value = static_cast<int16_t>(value + step);
    if (value < 0) {
        value = 0;
        step = static_cast<int8_t>(random_.RandomBelow(5) + 1);
    }
    if (value > 255) {
        value = 255;
        step = static_cast<int8_t>(-(random_.RandomBelow(5) + 1));
    }
    return value;
}

Point Clock::HandEnd(int16_t length, int16_t angle) {
    const double a = angle * std::numbers::pi / 180.0;
    // nearbyint rounds an exact half to the even neighbour.
    return {HandCenterX + static_cast<int32_t>(std::nearbyint(length * std::sin(a))),
            HandCenterY - static_cast<int32_t>(std::nearbyint(length * std::cos(a)))};
}

void Clock::ZeroPad(int width, int value, char* out) {
    unsigned v = static_cast<unsigned>(value + 1000000000);
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

}  // namespace tokivu
