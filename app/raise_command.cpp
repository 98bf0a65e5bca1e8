/*
 * Builds and answers the raise request a second start sends the running clock. The sender passes
 * the launcher's startup id or activation token as a kind-and-text pair; the receiver checks those
 * arguments, restores and raises the shown window, then gives it the keyboard in one of three
 * ways: directly when it bypasses the window manager, through an X11 activation with a time, or
 * through the toolkit.
 */
#include "app/raise_command.h"

#include <QGuiApplication>
#include <QWindow>
#include <string_view>

#include "window/clock_window.h"
#include "x11/window_activation.h"
#include "x11/workspace_hints.h"

namespace tokivu {

namespace {
constexpr std::string_view StartupId = "startup-id";
constexpr std::string_view ActivationToken = "activation-token";
}  // namespace

ChannelRequest RaiseRequestFromLauncher() {
    // The startup id is preferred when both variables are set; with neither, the request carries
    // no arguments.
    if (const QByteArray id = qgetenv("DESKTOP_STARTUP_ID"); !id.isEmpty())
        return {RaiseCommand, {std::string(StartupId), id.toStdString()}};
    if (const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        return {RaiseCommand, {std::string(ActivationToken), token.toStdString()}};
    return {RaiseCommand, {}};
}

void RegisterRaise(ChannelCommands& commands, ClockWindow& window) {
    commands.Register(RaiseCommand, [&window](const std::vector<std::string>& arguments) {
        const bool withProof =
            arguments.size() == 2 && (arguments[0] == StartupId || arguments[0] == ActivationToken);
        if (!arguments.empty() && !withProof)
            return ChannelReply::Failed(
                "raise takes nothing, or startup-id or activation-token and its text");
        const std::string startupId = withProof && arguments[0] == StartupId ? arguments[1] : "";
        // Before its first frame the window is not shown yet; it then appears in front anyway.
        if (!window.isVisible()) return ChannelReply::Done();
        if (!window.OnEveryWorkspace()) MoveToCurrentWorkspace(window);
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.raise();
        // The time carried in the startup id comes first; with no id, or no time in it, the X
        // server is asked for its current time.
        std::optional<uint32_t> time = StartupIdTime(startupId);
        if (!time) time = X11ServerTimeNow();
        if (window.windowFlags() & Qt::X11BypassWindowManagerHint) {
            // No window manager to ask: the X server gives it the keyboard.
            window.activateWindow();
        } else if (time && ActivateX11Window(window, *time)) {
            // The startup notification is ended only after the X11 activation has succeeded.
            EndStartupNotification(window, startupId);
        } else {
            // Wayland: the toolkit hands the compositor the launcher's token.
            if (withProof && arguments[0] == ActivationToken)
                qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(arguments[1]));
            // This branch also covers X11 when no time could be had or the activation failed.
            window.activateWindow();
        }
        return ChannelReply::Done();
    });
}

}  // namespace tokivu
