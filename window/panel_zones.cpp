/*
 * Maps a window point to a panel zone by scanning a fixed table of inclusive rectangles in order;
 * the first rectangle that holds the point wins, and a point in none gives None.
 */
#include "window/panel_zones.h"

#include <array>

namespace tokivu {

namespace {
struct ZoneRow {
    int YFrom, YTo, XFrom, XTo;
    PanelZone Zone;
};

// Zones that share a row band do not overlap, so the table's order decides nothing there.
constexpr std::array<ZoneRow, 9> ZoneTable{{
    {4, 20, 105, 126, PanelZone::End},
    {23, 38, 92, 140, PanelZone::Sound},
    {42, 62, 75, 100, PanelZone::TimerMinus},
    {42, 62, 101, 131, PanelZone::TimerBell},
    {42, 62, 132, 158, PanelZone::TimerPlus},
    {105, 122, 89, 131, PanelZone::Analog},
    {126, 140, 100, 140, PanelZone::Digital},
    {147, 160, 95, 118, PanelZone::ColorBar},
    {147, 160, 120, 136, PanelZone::ColorArrow},
}};
}  // namespace

PanelZone PanelZoneAt(int x, int y) {
    for (const ZoneRow& z : ZoneTable)
        if (y >= z.YFrom && y <= z.YTo && x >= z.XFrom && x <= z.XTo) return z.Zone;
    return PanelZone::None;
}

}  // namespace tokivu
