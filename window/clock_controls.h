#pragma once
#include "core/clock.h"
#include "media/sound_cues.h"
#include "window/key_commands.h"

namespace tokivu {

// What the keys' commands and the panel's zones mean. The window only says
// what the user did; this changes the clock and the sound, and answers with
// what is left for the window to do.
class ClockControls {
public:
    enum class WindowTask {
        None,
        ZoomIn,
        ZoomOut,
        ShowPanel,
        // A click sounds: ClickPauseOver() once it has been heard.
        PauseForClick,
        // The closing click sounds: the window ends once it has been heard.
        EndAfterClick,
        OpenAlarmDialog,
        // The next character (the built-in one, then the installed packs).
        NextCharacter,
    };

    ClockControls(Clock& clock, SoundCues& sound) : clock_(clock), sound_(sound) {}

    WindowTask CommandPressed(Command command);
    WindowTask CommandReleased(Command command);
    // A right or middle button let go over the window, at frame point (x, y).
    WindowTask PanelClicked(int x, int y);
    // A left button pressed and let go without a move: stops what rings.
    WindowTask Tapped();
    // After a panel click's sound: the panel closes and the ticking comes back.
    void ClickPauseOver();

private:
    Clock& clock_;
    SoundCues& sound_;
};

}  // namespace tokivu
