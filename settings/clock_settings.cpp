/*
 * Copies the settings that belong to the clock between StoredSettings and a Clock, in both
 * directions.
 */
#include "settings/clock_settings.h"

namespace tokivu {

void ApplyToClock(const StoredSettings& settings, Clock& clock) {
    clock.Dial().SetColorMode(settings.ColorMode);
    clock.Dial().SetShowHands(settings.ShowHands);
    clock.Dial().SetShowReadouts(settings.ShowReadouts);
    clock.Dial().SetOutlined(settings.Outline != 0);
    // A stored snooze of 0 stands for AlarmSnooze::DefaultMinutes.
    clock.SetSnoozeMinutes(settings.SnoozeMinutes ? settings.SnoozeMinutes : AlarmSnooze::DefaultMinutes);
    clock.SetChimeOn(settings.Chime);
    // With a saved due day the alarm is restored to that day; with only a time it is set afresh
    // from now; with no alarm time it is cleared.
    if (settings.Alarm && settings.AlarmDue) {
        clock.Alarm().Restore(*settings.Alarm, settings.AlarmRepeats, settings.AlarmDue->DaysSince1970,
                              clock.Time().Now());
    } else if (settings.Alarm) {
        clock.Alarm().Set(*settings.Alarm, clock.Time().Now(), settings.AlarmRepeats);
    } else {
        clock.Alarm().Clear();
    }
}

// Only the fields written here change. The rest, the snooze minutes among them, keep the values
// they have in base.
StoredSettings TakeFromClock(const Clock& clock, StoredSettings base) {
    base.ColorMode = clock.Dial().ColorMode();
    base.ShowHands = clock.Dial().ShowHands();
    base.ShowReadouts = clock.Dial().ShowReadouts();
    base.Outline = clock.Dial().Outlined() ? 1 : 0;
    base.Chime = clock.ChimeOn();
    base.Alarm = clock.Alarm().Time();
    base.AlarmRepeats = clock.Alarm().Days();
    const std::optional<int64_t> due = clock.Alarm().DueDay();
    base.AlarmDue = due ? std::optional(CalendarDay{*due}) : std::nullopt;
    return base;
}

}  // namespace tokivu
