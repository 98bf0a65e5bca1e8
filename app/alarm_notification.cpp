#include "app/alarm_notification.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include "core/application_id.h"
#include "window/error_box.h"

namespace tokivu {

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString ConnectionName = QStringLiteral("tokivu-alarm-notification");
// The notification's urgency hint: critical, so that it stays until closed.
constexpr uchar CriticalUrgency = 2;
constexpr uchar NormalUrgency = 1;
// No expiry: it stays as long as the alarm rings.
constexpr int NeverExpires = 0;

// What names no bus at all: the bus library then neither connects nor
// launches one.
constexpr char DisabledBus[] = "disabled:";

// Whether the session names a bus: its address, or the user's bus socket,
// taken only as the bus library takes it: a socket of this user's (root with
// a user's runtime folder has none). Otherwise the library would launch a bus
// of its own for the clock.
bool SessionHasABus() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) return !address.startsWith(DisabledBus);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &bus) == 0 && S_ISSOCK(bus.st_mode) &&
           bus.st_uid == ::getuid();
}

QString Shown(const std::string& text, bool markup) {
    const QString plain = QString::fromStdString(text);
    return markup ? plain.toHtmlEscaped() : plain;
}
}  // namespace

void UseNoBusUnlessTheSessionNamesOne() {
    if (!SessionHasABus()) qputenv("DBUS_SESSION_BUS_ADDRESS", DisabledBus);
}

AlarmNotification::AlarmNotification(Clock& clock, SoundBackend& sound) : clock_(clock) {
    connector_.setMaxThreadCount(1);
    clock_.Bell().OnChange([this](bool ringing) { OnBellChange(ringing); });
    clock_.Alarm().OnMissed([this](HourMinute alarm) { OnMissed(alarm); });
    // Told on the sound's reading thread: handed to this one, unless the
    // clock is ending and this is gone.
    sound.OnUnplayableFile(
        [guard = QPointer<AlarmNotification>(this)](const std::string& path, const std::string& why) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, path, why] {
                    if (guard) guard->OnUnplayableFile(path, why);
                },
                Qt::QueuedConnection);
        });
}

AlarmNotification::~AlarmNotification() = default;

void AlarmNotification::OnBellChange(bool ringing) {
    if (!ringing) {
        wanted_.reset();
        Update();
        return;
    }
    const bool started = !wanted_;
    if (started) {
        report_ = {};
        // A session whose bus or service was missing may have one by now.
        if (busState_ == BusState::Absent) busState_ = BusState::NotTried;
    }
    const AlarmBell& bell = clock_.Bell();
    report_.Countdown = bell.RingsFor(BellReason::Countdown);
    report_.SnoozeMinutes = clock_.SnoozeMinutes();
    report_.Alarm = bell.RingsFor(BellReason::TimeOfDay) ? clock_.Alarm().LastRung() : std::nullopt;
    wanted_ = DescribeRinging(report_);
    Update();
}

void AlarmNotification::OnMissed(HourMinute alarm) {
    missed_ = DescribeMissed(alarm);
    if (busState_ == BusState::Absent) busState_ = BusState::NotTried;
    Update();
}

void AlarmNotification::OnUnplayableFile(const std::string& path, const std::string& why) {
    // The file is read when the bell starts, so its report belongs to this ringing.
    if (!wanted_) return;
    report_.UnplayablePath = path;
    report_.UnplayableWhy = why;
    wanted_ = DescribeRinging(report_);
    Update();
}

void AlarmNotification::Update() {
    if (callPending_) return;  // its answer calls this again
    if (!wanted_) CloseShown();
    if (!wanted_ && !missed_) return;
    switch (busState_) {
    case BusState::NotTried: ConnectInBackground(); return;
    case BusState::Connecting:
    case BusState::Absent: return;
    case BusState::Connected: break;
    }
    if (!capabilitiesKnown_) {
        AskCapabilities();
        return;
    }
    if (missed_) {
        NotifyMissed(*std::exchange(missed_, std::nullopt));
        return;
    }
    if (wanted_ && wanted_ != sent_) Notify(*wanted_);
}

void AlarmNotification::ConnectInBackground() {
    busState_ = BusState::Connecting;
    // Connecting waits for the bus's answer: never on the window's thread.
    connector_.start([this] {
        if (!SessionHasABus()) {
            QMetaObject::invokeMethod(
                this, [this] { OnConnected(QDBusConnection(QString())); }, Qt::QueuedConnection);
            return;
        }
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName);
        if (bus.isConnected()) {
            bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(OnActionInvoked(uint, QString)));
            bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(OnNotificationClosed(uint, uint)));
        } else {
            QDBusConnection::disconnectFromBus(ConnectionName);
        }
        QMetaObject::invokeMethod(
            this, [this, bus] { OnConnected(bus); }, Qt::QueuedConnection);
    });
}

void AlarmNotification::OnConnected(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        busState_ = BusState::Absent;
        return;
    }
    bus_ = bus;
    busState_ = BusState::Connected;
    Update();
}

void AlarmNotification::AskCapabilities() {
    callPending_ = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        callPending_ = false;
        const QDBusPendingReply<QStringList> reply = *done;
        if (reply.isError()) {
            // No service: nothing to show this ringing; the next one asks again.
            sent_ = wanted_;
            missed_.reset();
            return;
        }
        capabilitiesKnown_ = true;
        markup_ = reply.value().contains(QStringLiteral("body-markup"));
        Update();
    });
}

void AlarmNotification::Notify(const NotificationText& text) {
    callPending_ = true;
    sent_ = text;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(CriticalUrgency)},
        {QStringLiteral("desktop-entry"), QString::fromLatin1(ApplicationId)},
        // The clock plays its own alarm.
        {QStringLiteral("suppress-sound"), true},
    };
    call << QString::fromLatin1(ApplicationTitle) << id_ << QString::fromLatin1(ApplicationId)
         << QString::fromStdString(text.Summary) << Shown(text.Body, markup_)
         << QStringList{QString::fromLatin1(ClickAction),  QStringLiteral("Stop"),
                        QString::fromLatin1(StopAction),   QStringLiteral("Stop"),
                        QString::fromLatin1(SnoozeAction), QStringLiteral("Snooze")}
         << hints << NeverExpires;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        callPending_ = false;
        const QDBusPendingReply<uint> reply = *done;
        // A service that went away shows nothing; the same text is not asked again.
        id_ = reply.isError() ? 0 : reply.value();
        Update();
    });
}

void AlarmNotification::NotifyMissed(const NotificationText& text) {
    callPending_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // Normal urgency, never expiring: it waits to be read, and replaces nothing.
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(NormalUrgency)},
        {QStringLiteral("desktop-entry"), QString::fromLatin1(ApplicationId)},
    };
    call << QString::fromLatin1(ApplicationTitle) << 0u << QString::fromLatin1(ApplicationId)
         << QString::fromStdString(text.Summary) << Shown(text.Body, markup_) << QStringList{} << hints
         << NeverExpires;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        callPending_ = false;
        Update();
    });
}

void AlarmNotification::CloseShown() {
    sent_.reset();
    if (id_ == 0 || !bus_) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << std::exchange(id_, 0u);
    bus_->asyncCall(call);
}

void AlarmNotification::OnActionInvoked(uint id, const QString& action) {
    if (id == 0 || id != id_) return;
    if (action == QLatin1String(StopAction) || action == QLatin1String(ClickAction)) clock_.StopAlarm();
    if (action == QLatin1String(SnoozeAction)) clock_.Snooze();
}

void AlarmNotification::OnNotificationClosed(uint id, uint) {
    // Closed by the user or the service: nothing to close later.
    if (id != 0 && id == id_) id_ = 0;
}

}  // namespace tokivu
