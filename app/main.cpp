#include <malloc.h>
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>

#include "app/after_first_frame.h"
#include "app/alarm_commands.h"
#include "app/alarm_notification.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/pack_commands.h"
#include "app/raise_command.h"
#include "app/scripted_run.h"
#include "app/stop_signals.h"
#include "channel/channel_commands.h"
#include "channel/channel_server.h"
#include "core/application_id.h"
#include "media/deferred_sound_backend.h"
#include "media/pulse_sound_backend.h"
#include "window/clock_window.h"
#include "window/error_box.h"
#include "window/screen_pixels.h"
#include "x11/window_icon.h"

namespace {
// The exit status when the settings could not be saved at the end.
constexpr int SettingsNotSaved = 1;
}  // namespace

int main(int argc, char* argv[]) {
    tokivu::CatchStopSignals();
    // Each start's connection to the running clock holds a descriptor: take all the system allows.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    tokivu::UseNoBusUnlessTheSessionNamesOne();
    // Held to the end: while this process lives, it is the clock for its settings.
    std::unique_ptr<tokivu::ClockChannel> channel;
    std::optional<tokivu::ChannelRequest> startWith;
    if (const std::optional<int> status = tokivu::RunCommandLine(argc, argv, channel, startWith))
        return *status;

    // Pictures and the files they are read from come straight from the system
    // and go back to it when freed, so that a scene change every twenty
    // seconds leaves no freed picture in the heap; Qt's helper threads share
    // the one heap.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);

    // On a Wayland session prefer X11 (XWayland): Wayland gives a client no
    // stay-on-top, no global position to save and only partial masks.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // The clock types no text: no input method. Qt's own event loop instead of
    // GLib's: fewer wake-ups and less memory. A user's own setting wins.
    if (!qEnvironmentVariableIsSet("QT_IM_MODULE")) qputenv("QT_IM_MODULE", "none");
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");

    tokivu::UseScreenPixels();
    std::optional<tokivu::DisplayCheck> displayCheck(std::in_place);
    QApplication app(argc, argv);
    displayCheck.reset();
    QApplication::setApplicationName(QString::fromLatin1(tokivu::ApplicationTitle));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tokivu::ApplicationId));

    // Only the end-to-end tests set one: the same frames on every run.
    const std::unique_ptr<tokivu::ScriptedRun> scripted = tokivu::ScriptedRun::FromEnvironment();
    // The sound device is shared by the window's sounds and the alarm's
    // notification; the sound server is reached once the first frame shows.
    tokivu::DeferredSoundBackend sound;
    tokivu::WindowSeams seams = scripted ? scripted->Seams() : tokivu::WindowSeams{};
    seams.Sound = &sound;
    tokivu::ClockWindow window(seams);
    if (scripted) scripted->Follow(window);
    bool reportingFailedSave = false;
    // Nobody may be there to close a box (a logout, a service manager): an end
    // by a stop signal waits for no one, whatever failed before.
    bool stoppedBySignal = false;
    tokivu::OnStopSignal(&window, [&] {
        if (reportingFailedSave) std::_Exit(SettingsNotSaved);
        stoppedBySignal = true;
        window.Stop();
    });
    // A desktop that logs out may end the program without closing its window:
    // keep the settings then too.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.KeepSettings(); });
    // A first start with --pack shows that character from the first scene on.
    tokivu::CharacterChoice& character = window.Character();
    if (startWith && startWith->Command == tokivu::PackCommand) {
        try {
            std::fputs(character.Choose(startWith->Arguments.at(0)).c_str(), stdout);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tokivu: %s\n", e.what());
        }
        startWith.reset();
    }
    tokivu::RunHandler([&] { window.Start(); });
    tokivu::ChannelCommands commands;
    tokivu::RegisterRaise(commands, window);
    tokivu::RegisterPackCommand(commands, character);
    tokivu::RegisterAlarmCommands(
        commands, window.Core(), [&window] { window.OpenAlarmDialog(); },
        [&window] { window.KeepSettings(); });
    tokivu::AlarmNotification notification(window.Core(), sound);
    // A first start with --countdown or --alarm takes it itself.
    if (startWith) {
        const tokivu::ChannelReply reply = commands.Run(*startWith);
        if (!reply.Text.empty())
            std::fputs(reply.Text.c_str(),
                       reply.Result == tokivu::ChannelReply::Status::Done ? stdout : stderr);
    }
    tokivu::ChannelServer channelServer(channel->SocketPath(), commands);

    // Handing the application to the toolkit's accessibility bridge, which
    // the event loop would do as it starts, registers it on the session bus:
    // done once the first frame is on the screen, with the sound server and
    // the icon.
    static QObject* accessibilityRoot = nullptr;
    QAccessible::installRootObjectHandler([](QObject* root) { accessibilityRoot = root; });
    tokivu::AfterFirstFrame(window, [&] {
        sound.Attach(std::make_unique<tokivu::PulseSoundBackend>(
            tokivu::PulseSoundBackend::Identity{tokivu::ApplicationTitle, tokivu::ApplicationId}));
        tokivu::SetWindowIcon(window);
        QAccessible::installRootObjectHandler(nullptr);
        if (accessibilityRoot) QAccessible::setRootObject(accessibilityRoot);
    });
    // One that came while a box from the start waited: the event loop would
    // never be told to end.
    int status = stoppedBySignal ? 0 : QApplication::exec();
    // A start from now on waits for this process to end, then becomes the clock.
    channelServer.Close();

    try {
        window.SaveAndStop();
    } catch (const std::exception& e) {
        status = SettingsNotSaved;
        std::fprintf(stderr, "tokivu: %s\n", e.what());
        // Only an end a person chose (END, closing the window) waits for them
        // to read it; a stop signal meanwhile ends the program at once.
        if (!stoppedBySignal) {
            reportingFailedSave = true;
            tokivu::ReportError(e.what());
        }
    }
    return status;
}
