#pragma once

namespace tokivu {

enum class PanelZone {
    None,
    End,
    Sound,
    TimerMinus,
    TimerBell,
    TimerPlus,
    Analog,
    Digital,
    ColorBar,
    ColorArrow,
};

// The zone of the panel under a point of the window; bounds are inclusive.
PanelZone PanelZoneAt(int x, int y);

}  // namespace tokivu
