/*
 * Keeps why the shared bell rings as a bit set. The sound starts only when the set leaves zero,
 * and every listener hears each change of the set.
 */
#include "core/alarm_bell.h"

namespace tokivu {

void AlarmBell::Ring(BellReason reason) {
    const uint8_t reasons = reasons_ | static_cast<uint8_t>(reason);
    // A reason it already rings for changes nothing and tells no listener.
    if (reasons == reasons_) return;
    const bool started = reasons_ == 0;
    reasons_ = reasons;
    if (started) sound_.PlayAlarm();
    Tell();
}

void AlarmBell::Silence() {
    if (!Ringing()) return;
    reasons_ = 0;
    sound_.StopSound();
    sound_.PlayTicking();
    Tell();
}

void AlarmBell::Tell() const {
    for (const auto& listener : listeners_) listener(Ringing());
}

}  // namespace tokivu
