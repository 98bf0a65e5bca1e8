#include "settings/clock_settings.h"

namespace tokivu {

void ApplyToClock(const StoredSettings& settings, Clock& clock) {
    clock.Dial().SetColorMode(settings.ColorMode);
    clock.Dial().SetShowHands(settings.ShowHands);
    clock.Dial().SetShowReadouts(settings.ShowReadouts);
    clock.Dial().SetOutlined(settings.Outline != 0);
    if (settings.Alarm) {
        clock.Alarm().Set(*settings.Alarm, clock.Time().Now());
    } else {
        clock.Alarm().Clear();
    }
}

StoredSettings TakeFromClock(const Clock& clock, StoredSettings base) {
    base.ColorMode = clock.Dial().ColorMode();
    base.ShowHands = clock.Dial().ShowHands();
    base.ShowReadouts = clock.Dial().ShowReadouts();
    base.Outline = clock.Dial().Outlined() ? 1 : 0;
    base.Alarm = clock.Alarm().Time();
    return base;
}

}  // namespace tokivu
