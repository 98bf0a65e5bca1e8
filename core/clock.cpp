/*
 * Composes one frame per drawn tick. The scene view is moved and its part copied into the back
 * buffer; then the face animation is drawn, the countdown advanced, and the alarms and chime
 * checked. The dial is drawn on top, the buffer is shown, and the scene glides on. While the panel
 * is open, only the alarms are checked.
 */
#include "core/clock.h"

#include "core/clock_constants.h"

namespace tokivu {

bool Clock::Tick() {
    if (panelShown_) {
        // An alarm must not wait for a panel left open: it closes it.
        CheckAlarms(time_.Now());
        // Only a ringing bell gets past an open panel; it then closes the panel and draws this
        // tick.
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
    // The alarms are checked before the chime and the dial, so a bell that starts on this tick
    // suppresses the chime and already blinks.
    CheckAlarms(now);
    ChimeAtFullHour(now);
    dial_.SetBlinking(bell_.RingsFor(BellReason::TimeOfDay), bell_.RingsFor(BellReason::Countdown));
    dial_.Draw(now, countdown_.Minutes(), countdown_.Seconds());

    pictures_.CopyToWindow(PictureSlot::BackBuffer);
    scenes_.Glide();
}

void Clock::ChimeAtFullHour(const LocalTime& now) {
    // Counts down the ticks a chime plays; at zero the ticking comes back, unless the bell rings
    // by then.
    if (ticksUntilTicking_ > 0 && --ticksUntilTicking_ == 0 && !bell_.Ringing()) sound_.PlayTicking();
    // lastHour_ starts at -1, so the first drawn tick never chimes, even at minute 0.
    const bool newHour = lastHour_ >= 0 && now.Hour != lastHour_ && now.Minute == 0;
    lastHour_ = now.Hour;
    if (!newHour || !chimeOn_ || bell_.Ringing()) return;
    const int ms = sound_.PlayChime(now.Hour);
    // The chime length in ticks, rounded up, plus one: a 1000 ms chime gives (1000 + 79) / 80 + 1
    // = 14 ticks.
    ticksUntilTicking_ = ms > 0 ? (ms + TickMs - 1) / TickMs + 1 : 0;
}

void Clock::StopAlarm() {
    countdown_.StopAlarm();
    bell_.Silence();
}

}  // namespace tokivu
