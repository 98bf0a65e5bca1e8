#include "core/clock.h"

#include "core/clock_constants.h"

namespace tokivu {

bool Clock::Tick() {
    if (panelShown_) {
        // An alarm must not wait for a panel left open: it closes it.
        alarm_.Check(time_.Now());
        if (!bell_.Ringing()) return false;
        panelShown_ = false;
    }
    scenes_.Tick();
    DrawFrame();
    return true;
}

void Clock::DrawFrame() {
    const Point origin = scenes_.MoveView();
    pictures_.CopyToBuffer(PictureSlot::SceneBitmap,
                           {origin.X, origin.Y, origin.X + ClockWidth, origin.Y + ClockHeight}, WindowRect);

    face_.Advance();
    face_.Draw(pictures_, scenes_.Features(), origin);

    const LocalTime now = time_.Now();
    countdown_.CountSecond(now.Second);
    alarm_.Check(now);
    dial_.Draw(now, countdown_.Minutes(), countdown_.Seconds());

    pictures_.CopyToWindow(PictureSlot::BackBuffer);
    scenes_.Glide();
}

void Clock::StopAlarm() {
    countdown_.StopAlarm();
    bell_.Silence();
}

}  // namespace tokivu
