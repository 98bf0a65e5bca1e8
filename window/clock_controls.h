#pragma once

#include "core/clock.h"
#include "media/sound_cues.h"
#include "window/key_commands.h"
#include "window/panel_zones.h"

namespace tokivu {

// What a right or middle click did, for the window to show and time.
enum class PanelClickOutcome {
    OpenedPanel,  // the click that opens the panel acts on no zone
    ClosedPanel,  // off every zone: the panel just closes
    WorkedZone,   // a zone acted and its click sounds: EndClickPause once it has
    EndProgram,   // END: its click sounds, then the program ends, the panel still shown
};

// What the keys and the panel's zones mean to the clock. The window only
// reports them, so that a test drives this without a window.
class ClockControls {
public:
    ClockControls(Clock& clock, SoundCues& sound) : clock_(clock), sound_(sound) {}

    void Press(Command command);
    // The zoom steps the command asks of the window (+1 larger), else 0.
    int Release(Command command);

    PanelClickOutcome PanelClick(PanelZone zone);
    // After a zone's click has sounded: the ticking comes back, the panel closes.
    void EndClickPause();

private:
    Clock& clock_;
    SoundCues& sound_;
};

}  // namespace tokivu
