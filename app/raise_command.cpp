#include "app/raise_command.h"

namespace tokivu {

void RegisterRaise(ChannelCommands& commands, QWidget& window) {
    commands.Register(RaiseCommand, [&window](const std::vector<std::string>& arguments) {
        if (!arguments.empty()) return ChannelReply::Failed("raise takes no arguments");
        // Before its first frame the window is not shown yet; it then appears in front anyway.
        if (window.isVisible()) {
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.raise();
            window.activateWindow();
        }
        return ChannelReply::Done();
    });
}

}  // namespace tokivu
