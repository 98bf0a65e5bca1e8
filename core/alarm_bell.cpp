#include "core/alarm_bell.h"

namespace tokivu {

void AlarmBell::Ring() {
    if (ringing_) return;
    ringing_ = true;
    sound_.PlayAlarm();
    if (listener_) listener_(true);
}

void AlarmBell::Silence() {
    if (!ringing_) return;
    ringing_ = false;
    sound_.StopSound();
    sound_.PlayTicking();
    if (listener_) listener_(false);
}

}  // namespace tokivu
