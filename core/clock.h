#pragma once

#include "core/alarm_bell.h"
#include "core/alarm_snooze.h"
#include "core/canvas.h"
#include "core/clock_face.h"
#include "core/countdown_timer.h"
#include "core/face_animation.h"
#include "core/picture_ops.h"
#include "core/random_source.h"
#include "core/scene_view.h"
#include "core/sound_cue_port.h"
#include "core/time_of_day_alarm.h"
#include "core/time_source.h"

namespace tokivu {

// The clock without its window: the scene view, the face animation, the
// countdown, the alarm at a time of day with the bell both ring, and the
// clock face, composed into one frame a tick. It draws and sounds only
// through its ports, so that a test can drive it tick by tick.
class Clock {
public:
    Clock(PictureOps& pictures, Canvas& canvas, SoundCuePort& sound, TimeSource& time, RandomSource& random)
        : pictures_(pictures),
          sound_(sound),
          time_(time),
          scenes_(pictures),
          face_(random),
          bell_(sound),
          countdown_(bell_),
          alarm_(bell_),
          snooze_(bell_),
          dial_(canvas, random) {}

    // Shows scene 1, gliding in from the last scene's home view.
    void Start() { scenes_.Start(); }
    // One tick: returns whether a frame was drawn (none while the panel is
    // up, unless the alarm at a time of day rings: it closes the panel).
    bool Tick();
    // Composes the frame of this moment and shows it.
    void DrawFrame();

    // While the control panel is up the clock stands still.
    bool PanelShown() const { return panelShown_; }
    void SetPanelShown(bool shown) { panelShown_ = shown; }

    // Stops whatever rings, the countdown or the alarm, as a click does.
    void StopAlarm();
    // Stops whatever rings, to ring again after the snooze time; false when
    // nothing rang.
    bool Snooze() {
        if (!snooze_.Start(snoozeMinutes_, time_.Now())) return false;
        countdown_.StopAlarm();  // it rang: the countdown is over, the snooze rings for it
        return true;
    }
    int SnoozeMinutes() const { return snoozeMinutes_; }

    // The chime at every full hour: a drawn tick that enters minute 0 of a
    // new hour plays it, unless the alarm rings; the ticking comes back after it.
    bool ChimeOn() const { return chimeOn_; }
    void SetChimeOn(bool on) { chimeOn_ = on; }
    void SetSnoozeMinutes(int minutes) { snoozeMinutes_ = minutes; }

    SceneView& Scenes() { return scenes_; }
    FaceAnimation& Face() { return face_; }
    CountdownTimer& Countdown() { return countdown_; }
    ClockFace& Dial() { return dial_; }
    AlarmBell& Bell() { return bell_; }
    TimeOfDayAlarm& Alarm() { return alarm_; }
    AlarmSnooze& Snoozed() { return snooze_; }
    const AlarmSnooze& Snoozed() const { return snooze_; }
    TimeSource& Time() { return time_; }
    const SceneView& Scenes() const { return scenes_; }
    const FaceAnimation& Face() const { return face_; }
    const CountdownTimer& Countdown() const { return countdown_; }
    const ClockFace& Dial() const { return dial_; }
    const AlarmBell& Bell() const { return bell_; }
    const TimeOfDayAlarm& Alarm() const { return alarm_; }

private:
    PictureOps& pictures_;
    SoundCuePort& sound_;
    TimeSource& time_;
    SceneView scenes_;
    FaceAnimation face_;
    AlarmBell bell_;
    CountdownTimer countdown_;
    TimeOfDayAlarm alarm_;
    AlarmSnooze snooze_;
    int snoozeMinutes_ = AlarmSnooze::DefaultMinutes;
    bool chimeOn_ = false;
    int lastHour_ = -1;          // of the last drawn tick; -1 before the first
    int ticksUntilTicking_ = 0;  // while a chime plays

    void ChimeAtFullHour(const LocalTime& now);
    ClockFace dial_;
    bool panelShown_ = false;

    void CheckAlarms(const LocalTime& now) {
        alarm_.Check(now);
        snooze_.Check(now);
    }
};

}  // namespace tokivu
