#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QThreadPool>
#include <optional>

#include "app/alarm_notification_text.h"
#include "core/clock.h"
#include "media/sound_backend.h"

namespace tokivu {

// Called before anything may reach for the session bus (Qt's accessibility
// support does at the first window): when the session names no bus, this
// process names a disabled one, so that the bus library launches no bus of
// its own for it.
void UseNoBusUnlessTheSessionNamesOne();

// While the alarm bell rings, one notification of the desktop's notification
// service (org.freedesktop.Notifications on the session bus) says what rings:
// urgent, with the clock's icon, a "Stop" action that stops the alarm and a
// "Snooze" one that puts it off for the snooze time. It is closed once the
// bell stops, however it was stopped. An alarm that was missed is told in a
// notification of its own, which stays until the user closes it. A user's alarm
// sound that could not be played is named in it, with why.
//
// Without a session bus or a notification service nothing shows and nothing
// is said. A bus is looked for only where the session names one (no bus is
// launched for the clock). The bus is reached on a helper thread at the first
// ringing and every call is asynchronous: a tick never waits for it.
class AlarmNotification final : public QObject {
    Q_OBJECT
public:
    // Made before the event loop runs, so before anything can ring: it takes
    // the back end's report of a file it could not play.
    AlarmNotification(Clock& clock, SoundBackend& sound);
    ~AlarmNotification() override;

    static constexpr const char* StopAction = "stop";
    static constexpr const char* SnoozeAction = "snooze";
    // A click on the notification itself stops it too.
    static constexpr const char* ClickAction = "default";

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void OnBellChange(bool ringing);
    void OnMissed(HourMinute alarm);
    void OnUnplayableFile(const std::string& path, const std::string& why);
    // Brings the service in line with what should show, one call at a time.
    void Update();
    void ConnectInBackground();
    void OnConnected(const QDBusConnection& bus);
    void AskCapabilities();
    void Notify(const NotificationText& text);
    void NotifyMissed(const NotificationText& text);
    void CloseShown();

    Clock& clock_;
    RingingReport report_;
    // What should show (nothing while silent), and what the service was last asked to show.
    std::optional<NotificationText> wanted_;
    std::optional<NotificationText> sent_;
    // A missed alarm still to be told.
    std::optional<NotificationText> missed_;
    uint id_ = 0;  // the service's id of the one shown; 0: none
    bool callPending_ = false;

    enum class BusState { NotTried, Connecting, Connected, Absent };
    BusState busState_ = BusState::NotTried;
    std::optional<QDBusConnection> bus_;
    bool capabilitiesKnown_ = false;
    bool markup_ = false;  // the service reads markup in the text
    // Last, so that it is destroyed first: waits for a connection being made.
    QThreadPool connector_;
};

}  // namespace tokivu
