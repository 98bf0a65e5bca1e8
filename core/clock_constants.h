#pragma once
#include <cstdint>

#include "core/point.h"
#include "core/rect.h"

namespace tokivu {

// Widths and signedness are part of the behaviour: comparisons and
// wrap-arounds elsewhere depend on them.
inline constexpr int8_t SceneCount = 16;
inline constexpr int16_t ClockWidth = 189;
inline constexpr int16_t ClockHeight = 163;
inline constexpr uint8_t HandCenterX = 94;
inline constexpr uint8_t HandCenterY = 81;
inline constexpr uint8_t MaxColorIndex = 9;

// Every scene picture is this size; the clamp relies on it, not on the picture.
inline constexpr int16_t ScenePictureWidth = 640;
inline constexpr int16_t ScenePictureHeight = 480;

// Whole-number zoom of the window: each pixel of the 189 x 163 frame is drawn
// as a zoom x zoom block of screen pixels.
inline constexpr int MinZoom = 1;
inline constexpr int MaxZoom = 4;
constexpr bool IsZoom(int zoom) { return zoom >= MinZoom && zoom <= MaxZoom; }

// Every tick of the clock is this long.
inline constexpr int TickMs = 80;

// The window's hexagon, corner by corner, in frame pixels.
inline constexpr Point HexagonCorners[] = {{47, 0}, {142, 0}, {189, 81}, {141, 163}, {48, 163}, {0, 81}};

inline constexpr Rect WindowRect{0, 0, ClockWidth, ClockHeight};

}  // namespace tokivu
