#pragma once
#include <cstdint>

#include "core/clock_constants.h"
#include "core/face_scripts.h"
#include "core/rect.h"

namespace tokivu {

// The one record of the clock's state. Field widths are deliberate: the
// scene arithmetic wraps in 8 bits and the sentinels are negative.
struct ClockState {
    uint8_t CurrentScene = 0;
    int16_t ViewX = 0;
    int16_t ViewY = 0;
    int16_t PanX = 0;
    int16_t PanY = 0;
    bool PanLeft = false;
    bool PanUp = false;
    bool PanRight = false;
    bool PanDown = false;
    int16_t SceneTicks = 0;
    bool PanelShown = false;

    FaceTrack EyeTrack;
    FaceTrack MouthTrack;

    int16_t TimerMinutes = 0;
    int8_t TimerSeconds = 0;
    int8_t LastSecond = CountdownIdle;

    int8_t ColorMode = WanderingColor;
    int16_t WanderBlue = 255;
    int16_t WanderGreen = 255;
    int16_t WanderRed = 255;
    int8_t WanderBlueStep = -3;
    int8_t WanderGreenStep = -2;
    int8_t WanderRedStep = -1;

    bool SoundOn = true;
    bool AnaMode = true;
    bool DigMode = true;

    Rect SrcRect;
    Rect DstRect;
};

}  // namespace tokivu
