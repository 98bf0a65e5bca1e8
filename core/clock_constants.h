#pragma once
#include <cstdint>
#include <string_view>

#include "core/rect.h"

namespace tokivu {

// Widths and signedness are part of the behaviour: comparisons and
// wrap-arounds elsewhere depend on them.
inline constexpr int8_t SceneCount = 16;
inline constexpr int16_t SceneTickLimit = 240;
inline constexpr int16_t ClockWidth = 189;
inline constexpr int16_t ClockHeight = 163;
inline constexpr uint8_t HandCenterX = 94;
inline constexpr uint8_t HandCenterY = 81;
inline constexpr int16_t ClickPause = 100;
inline constexpr int16_t TimerMaxMinutes = 300;
inline constexpr uint8_t TimerDigits = 3;
inline constexpr uint8_t TimerStepDown = 5;
inline constexpr uint8_t TimerStepUp = 15;
inline constexpr uint8_t MaxColorIndex = 9;

// Every scene picture is this size; the clamp relies on it, not on the picture.
inline constexpr int16_t ScenePictureWidth = 640;
inline constexpr int16_t ScenePictureHeight = 480;

inline constexpr Rect WindowRect{0, 0, ClockWidth, ClockHeight};

// Sentinels of the countdown's LastSecond.
inline constexpr int8_t CountdownIdle = -1;
inline constexpr int8_t CountdownRinging = -2;
inline constexpr int8_t CountdownArmed = 60;

inline constexpr int16_t SceneHeld = -1;
inline constexpr int8_t WanderingColor = -1;

}  // namespace tokivu
