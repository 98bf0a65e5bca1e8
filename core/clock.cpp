#include "core/clock.h"

#include "core/scene_tables.h"

namespace tokivu {

void Clock::StartScenes() {
    State.ViewX = SceneTable[SceneCount].HomeX;
    State.ViewY = SceneTable[SceneCount].HomeY;
    ChangeScene(1);
}

bool Clock::Timer1Timer() {
    if (State.PanelShown) return false;
    if (State.SceneTicks != SceneHeld) ++State.SceneTicks;
    if (State.SceneTicks > SceneTickLimit) ChangeScene(static_cast<uint8_t>(State.CurrentScene + 1));
    DrawFrame();
    return true;
}

void Clock::ChangeScene(uint8_t n) {
    State.SceneTicks = 0;
    if (n > SceneCount) n = 1;
    if (n == 0) n = SceneCount;
    State.CurrentScene = n;

    const SceneRow& row = SceneTable[n];
    // The viewport keeps its place in the picture and glides to the new home.
    State.PanX = static_cast<int16_t>(State.ViewX + State.PanX - row.HomeX);
    State.PanY = static_cast<int16_t>(State.ViewY + State.PanY - row.HomeY);
    State.ViewX = row.HomeX;
    State.ViewY = row.HomeY;

    for (int k = 1; k <= 4; ++k) {
        pictures_.ReleasePicture(FaceFrameSlot(k));
        pictures_.LoadPicture("A" + std::to_string(row.SpriteSet * 10 + k), FaceFrameSlot(k));
    }
    pictures_.ReleasePicture(PictureSlot::SceneBitmap);
    pictures_.LoadPicture("X" + std::to_string(n), PictureSlot::SceneBitmap);
}

void Clock::DrawFrame() {
    ClockState& s = State;
    if (s.PanLeft) s.PanX -= 5;
    if (s.PanUp) s.PanY -= 5;
    if (s.PanRight) s.PanX += 5;
    if (s.PanDown) s.PanY += 5;

    if (s.ViewX + s.PanX < 0) s.PanX = static_cast<int16_t>(-s.ViewX);
    if (s.ViewY + s.PanY < 0) s.PanY = static_cast<int16_t>(-s.ViewY);
    if (s.ViewX + s.PanX > ScenePictureWidth - ClockWidth)
        s.PanX = static_cast<int16_t>(ScenePictureWidth - ClockWidth - s.ViewX);
    if (s.ViewY + s.PanY > ScenePictureHeight - ClockHeight)
        s.PanY = static_cast<int16_t>(ScenePictureHeight - ClockHeight - s.ViewY);

    s.SrcRect.Left = s.ViewX + s.PanX;
    s.SrcRect.Top = s.ViewY + s.PanY;
    s.SrcRect.Right = s.SrcRect.Left + ClockWidth;
    s.SrcRect.Bottom = s.SrcRect.Top + ClockHeight;
    s.DstRect = WindowRect;
    pictures_.CopyToBuffer(PictureSlot::SceneBitmap, s.SrcRect, s.DstRect);

    AnimateFace();

    const LocalTime now = time_.Now();
    CountdownTick(now.Second);
    DrawClockFace(now);

    pictures_.CopyToWindow(PictureSlot::BackBuffer);

    if (s.PanX > 0) s.PanX -= 1;
    if (s.PanY > 0) s.PanY -= 1;
    if (s.PanX < 0) s.PanX += 1;
    if (s.PanY < 0) s.PanY += 1;
}

}  // namespace tokivu
