// Where a saved window position comes back, on one monitor or several; where
// a small window goes beside the clock.
#include <gtest/gtest.h>

#include <climits>

#include "window/above_window.h"
#include "window/window_placement.h"

namespace tokivu {
namespace {

// The cases read each Rect as left, top, right and bottom. For a 189-wide window the position is
// kept between x = left - 149 and right - 40, and between y = top - 18 and bottom - 40. On 1024 by
// 768 that gives -149..984 and -18..728.
TEST(KeepReachable, OnOneMonitorOrSideBySideOnes) {
    const std::vector<Rect> one{{0, 0, 1024, 768}};
    // Two side by side, the second lower and narrower, as xrandr may set them.
    const std::vector<Rect> two{{0, 0, 512, 768}, {512, 100, 1024, 700}};
    struct Case {
        const char* what;
        const std::vector<Rect>& monitors;
        Point saved, placed;
    };
    const Case cases[] = {
        {"inside", one, {300, 200}, {300, 200}},
        {"hanging off the left by all but 40", one, {-149, -18}, {-149, -18}},
        {"too far left and up", one, {-150, -19}, {-149, -18}},
        {"too far right and down", one, {985, 729}, {984, 728}},
        {"far off", one, {INT_MAX, INT_MIN}, {984, -18}},
        {"on the second monitor stays", two, {700, 300}, {700, 300}},
        {"second monitor's top edge", two, {700, 82}, {700, 82}},
        {"above the second, nearest it", two, {700, 50}, {700, 82}},
        {"right of both, nearest the second", two, {2000, 300}, {984, 300}},
        {"below the second, nearest it", two, {900, 1000}, {900, 660}},
        {"far below both, nearest the first", two, {900, 2000}, {472, 728}},
        {"left of the first", two, {-400, 300}, {-149, 300}},
    };
    for (const Case& c : cases) {
        // Every case passes 189 as the window width. INT_MAX and INT_MIN land on the limits 984
        // and -18 like any other far point.
        const Point placed = KeepReachable(c.saved, c.monitors, 189);
        EXPECT_EQ(placed, c.placed) << c.what << ": " << placed.X << "," << placed.Y;
    }
}

TEST(KeepReachable, NarrowerMonitorThanTheWindowAndNoMonitor) {
    // A monitor 100 wide, narrower than the window, still allows x from 40 - 189 = -149 to 100 -
    // 40 = 60. With no monitors the saved point comes back unchanged.
    EXPECT_EQ(KeepReachable({500, 10}, {{0, 0, 100, 100}}, 189), (Point{60, 10}));
    EXPECT_EQ(KeepReachable({-5000, 10}, {{0, 0, 100, 100}}, 189), (Point{-149, 10}));
    EXPECT_EQ(KeepReachable({-5000, 9999}, {}, 189), (Point{-5000, 9999}));
}

// The x values are QRect::center of the clock minus half the dialog width: (400 + 588) / 2 - 140 =
// 354 and (0 + 377) / 2 - 140 = 48. Clocks at -60 and 900 would give -106 and 854, which are
// pulled onto the area as 0 and 1024 - 280 = 744.
TEST(PlaceAboveWindow, AboveCentredElseBelowAlwaysOnTheScreen) {
    const QRect area(0, 0, 1024, 740);  // a panel along the bottom
    const QSize dialog(280, 100);
    struct Case {
        const char* what;
        QRect clock;
        QPoint placed;
    };
    const Case cases[] = {
        {"room above", {400, 300, 189, 163}, {354, 300 - AboveWindowGap - 100}},
        {"just room above", {400, 106, 189, 163}, {354, 0}},
        {"no room above: below", {400, 20, 189, 163}, {354, 183 + AboveWindowGap}},
        {"no room above or below: at the top", {0, 0, 378, 720}, {48, 0}},
        {"at the left edge", {-60, 300, 189, 163}, {0, 194}},
        {"at the right edge", {900, 300, 189, 163}, {744, 194}},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceAboveWindow(c.clock, dialog, area), c.placed) << c.what;
}

}  // namespace
}  // namespace tokivu
