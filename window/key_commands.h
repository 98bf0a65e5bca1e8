#pragma once

class QKeyEvent;

namespace tokivu {

// What the keys ask of the clock. Pan commands and HoldScene last while
// their key is held; the others act when the key is let go.
enum class Command {
    None,
    NextScene,
    PreviousScene,
    HoldScene,
    PanLeft,
    PanUp,
    PanRight,
    PanDown,
    GoHome,
    WanderingColor,
    CutCountdownToSeconds,
    CutCountdownToThreeSeconds,
    ZoomIn,
    ZoomOut,
    ClosePanel,  // as Escape closes any popup
    SetAlarm,    // opens the alarm dialog
    NextCharacter,
    ToggleChime,  // the chime at every full hour
};

// The command of a key, or None for a key the clock does not use.
Command CommandForKey(const QKeyEvent& event);

}  // namespace tokivu
