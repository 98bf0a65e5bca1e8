#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "core/time_of_day_alarm.h"

class QCheckBox;
class QTimeEdit;

namespace tokivu {

// The small dialog that sets the clock's one alarm: a 24-hour time field,
// seven day toggles (none: it rings once), OK (Enter), "No alarm" and
// Cancel (Escape). It opens just above the clock,
// or below it where there is no room above, stays above it, and leaves the
// clock running meanwhile.
class AlarmDialog final : public QDialog {
    Q_OBJECT
public:
    // Told the time and days OK sets, or nothing for "No alarm"; Cancel tells nothing.
    using ChoiceHandler = std::function<void(std::optional<HourMinute> alarm, AlarmDays days)>;

    AlarmDialog(QWidget& clock, ChoiceHandler chosen);

    // Opens it over the clock showing `shown` (the alarm that is set, or a
    // suggestion), with the keyboard; when it is open already, brings it to
    // the front as it is. Before the clock's first frame it opens once the
    // clock shows.
    void Open(HourMinute shown, AlarmDays days);

    static constexpr const char* Title = "Set an alarm";

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceOverClock();

    QWidget& clock_;
    ChoiceHandler chosen_;
    QTimeEdit* time_;
    std::array<QCheckBox*, 7> days_{};
    // Placed before the window manager framed it: placed again once the frame is known.
    bool frameKnown_ = false;
    // Asked for before the clock showed.
    std::optional<HourMinute> openWhenShown_;
    AlarmDays daysWhenShown_;
};

}  // namespace tokivu
