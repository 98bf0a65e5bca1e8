#pragma once
#include <cstdint>
#include <string>

#include "core/canvas.h"
#include "core/clock_state.h"
#include "core/picture_ops.h"
#include "core/random_source.h"
#include "core/sound_cue_port.h"
#include "core/time_source.h"

namespace tokivu {

// A point of the back buffer.
struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The clock core: the state and everything a tick does to it. It draws and
// sounds only through its ports, so that a test can drive it tick by tick.
class Clock {
public:
    Clock(ClockState& state, PictureOps& pictures, Canvas& canvas, SoundCuePort& sound, TimeSource& time,
          RandomSource& random)
        : State(state), pictures_(pictures), canvas_(canvas), sound_(sound), time_(time), random_(random) {}

    ClockState& State;  // owned by the window

    // The two start steps of window creation: the view at the last scene's
    // home origin, then scene 1, so that the first frames glide.
    void StartScenes();

    // Steps 1-4 of the tick; returns whether a frame was drawn.
    bool Timer1Timer();
    void ChangeScene(uint8_t n);
    void DrawFrame();

    void AnimateFace();
    void DrawFeature(const Rect& place, int8_t value);

    void CountdownTick(int second);
    void StartAlarm();
    void StopAlarm();
    void CountdownDown();
    void CountdownTest();
    void CountdownUp();
    void CountdownSkipMinutes();
    void CountdownSkipSeconds();

    void DrawClockFace(const LocalTime& time);
    uint32_t PickDrawColor();
    int16_t WanderChannel(int16_t& value, int8_t& step);

    static Point HandEnd(int16_t length, int16_t angle);
    // Writes the last `width` digits of value + 1000000000 into out.
    static void ZeroPad(int width, int value, char* out);

private:
    void AdvanceTrack(FaceTrack& track, const FaceScript& table);
    void RestartTrack(FaceTrack& track, const FaceScript& table);

    PictureOps& pictures_;
    Canvas& canvas_;
    SoundCuePort& sound_;
    TimeSource& time_;
    RandomSource& random_;
};

}  // namespace tokivu
