#pragma once
#include "core/clock.h"
#include "settings/stored_settings.h"

namespace tokivu {

// The settings that belong to the clock itself (colour, hands, read-outs, the
// alarm, its snooze and the chime; sound, zoom and place are the window's) put into it...
void ApplyToClock(const StoredSettings& settings, Clock& clock);
// ...and taken from it as they are now, over the given base.
StoredSettings TakeFromClock(const Clock& clock, StoredSettings base);

}  // namespace tokivu
