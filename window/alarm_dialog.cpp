/*
 * Builds the alarm dialog and shows it over the clock. The constructor lays out the time field,
 * one toggle per weekday and the buttons; OK packs the toggles into a day mask and passes it to
 * chosen_ with the time. Open() fills the fields and places the dialog, or, while the clock is
 * hidden, stores the request and watches the clock for its Show event. event() places the dialog a
 * second time once the window manager's frame changes its size.
 */
#include "window/alarm_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "window/above_window.h"

namespace tokivu {

AlarmDialog::AlarmDialog(QWidget& clock, ChoiceHandler chosen)
    : QDialog(&clock), clock_(clock), chosen_(std::move(chosen)), time_(new QTimeEdit(this)) {
    setWindowTitle(QString::fromLatin1(Title));
    // A title and a close button, nothing to minimise or maximise; above the
    // clock, which stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Closing it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* label = new QLabel(QStringLiteral("Ring at (24-hour):"), this);
    label->setBuddy(time_);
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    time_->setWrapping(true);
    // The hour is the section that arrow keys change first.
    time_->setCurrentSection(QDateTimeEdit::HourSection);

    // The days, Monday first, as toggles a click or the Space key turns.
    auto* repeat = new QLabel(QStringLiteral("Repeat on (none: once):"), this);
    auto* dayRow = new QHBoxLayout;
    // A toggle's index is its bit in the mask, so Monday is bit 0.
    for (size_t day = 0; day < days_.size(); ++day) {
        QString name = QString::fromLatin1(WeekdayNames[day]);
        name[0] = name[0].toUpper();
        days_[day] = new QCheckBox(name, this);
        dayRow->addWidget(days_[day]);
    }
    repeat->setBuddy(days_[0]);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* none = buttons->addButton(QStringLiteral("&No alarm"), QDialogButtonBox::ResetRole);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const QTime time = time_->time();
        AlarmDays days;
        for (size_t day = 0; day < days_.size(); ++day)
            if (days_[day]->isChecked()) days.Mask |= static_cast<uint8_t>(1u << day);
        chosen_(HourMinute{time.hour(), time.minute()}, days);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(none, &QPushButton::clicked, this, [this] {
        // "No alarm" sends no time and an empty day set.
        chosen_(std::nullopt, {});
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(time_);
    layout->addWidget(repeat);
    layout->addLayout(dayRow);
    layout->addWidget(buttons);
    // The dialog keeps the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AlarmDialog::Open(HourMinute shown, AlarmDays days) {
    if (!clock_.isVisible()) {
        // The filter is installed only for the first deferred request; later ones just replace the
        // stored time and days.
        if (!openWhenShown_) clock_.installEventFilter(this);
        openWhenShown_ = shown;
        daysWhenShown_ = days;
        return;
    }
    // An open dialog keeps what the user has edited.
    if (!isVisible()) {
        time_->setTime(QTime(shown.Hour, shown.Minute));
        for (size_t day = 0; day < days_.size(); ++day)
            days_[day]->setChecked(days.Has(static_cast<int>(day)));
        // Cleared so that the first framed Move or Resize places it again.
        frameKnown_ = false;
        PlaceOverClock();
        show();
    }
    raise();
    activateWindow();
    time_->setFocus();
    time_->setSelectedSection(QDateTimeEdit::HourSection);
}

void AlarmDialog::PlaceOverClock() {
    const QScreen* screen = clock_.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Gives a hidden dialog its layout size; before framing, frameGeometry equals geometry.
    if (!isVisible()) adjustSize();
    const QSize size = frameGeometry().size();
    // With no screen area known, it goes to the clock's top-left corner.
    move(area.isEmpty() ? clock_.frameGeometry().topLeft()
                        : PlaceAboveWindow(clock_.frameGeometry(), size, area));
}

bool AlarmDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &clock_ && event->type() == QEvent::Show && openWhenShown_) {
        clock_.removeEventFilter(this);
        // Cleared before the queued Open, which finds the clock visible and shows the dialog.
        const HourMinute shown = *std::exchange(openWhenShown_, std::nullopt);
        const AlarmDays days = daysWhenShown_;
        // Once the clock is in its place.
        QMetaObject::invokeMethod(
            this, [this, shown, days] { Open(shown, days); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

bool AlarmDialog::event(QEvent* event) {
    // The window manager's frame comes after the first placement: its title
    // bar would otherwise cover the clock's top.
    if (!frameKnown_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible() &&
        frameGeometry().size() != geometry().size()) {
        // Set before PlaceOverClock(), whose move sends another Move event, so the dialog is
        // placed again only once.
        frameKnown_ = true;
        PlaceOverClock();
    }
    return QDialog::event(event);
}

}  // namespace tokivu
