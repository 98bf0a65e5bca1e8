// The whole-number zoom: the automatic choice, the zoomed shape and painting,
// the placement around the centre and the settings key.
#include <gtest/gtest.h>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <sstream>

#include "settings/settings_file.h"
#include "window/clock_window.h"
#include "window/zoom_choice.h"
#include "window/zoom_geometry.h"

namespace tokivu::test {
namespace {

// The three inputs are physical dots per inch, device pixel ratio and font dots per inch, and the
// densest one decides. The cases give zoom 2 from 167.5 dpi, ratio 1.75 or font 168, and zoom 3
// from 264, never more. Infinite, NaN and negative readings count as nothing, while the other
// readings still decide.
TEST(AutomaticZoom, FromTheDensestOfTheScreensReports) {
    const double inf = INFINITY, nan = NAN;
    const struct {
        double Physical, Ratio, Font;
        int Zoom;
    } cases[] = {
        {0, 0, 0, 1},         // nothing known
        {96, 1, 96, 1},       // an ordinary monitor
        {167.4, 1, 96, 1},    // just under "about 168"
        {167.5, 1, 96, 2},    //
        {192, 1, 96, 2},      // a 4K 24-inch monitor
        {263.4, 1, 96, 2},    //
        {264, 1, 96, 3},      // a 4K laptop
        {500, 1, 96, 3},      // never 4 by itself
        {96, 1.5, 96, 1},     // 144
        {96, 1.75, 96, 2},    // 168
        {96, 2, 96, 2},       //
        {96, 2.75, 96, 3},    // 264
        {96, 1, 144, 1},      // Xft.dpi 144
        {96, 1, 168, 2},      //
        {96, 1, 192, 2},      //
        {96, 1, 288, 3},      //
        {inf, 1, 96, 1},      // a monitor that reports no size
        {nan, 1, 96, 1},      //
        {-200, -2, -300, 1},  //
        {inf, 1, 192, 2},     // the others still count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Physical << " dpi, ratio " << c.Ratio << ", font " << c.Font);
        EXPECT_EQ(AutomaticZoom({c.Physical, c.Ratio, c.Font}), c.Zoom);
    }
}

TEST(ZoomedRegion, IsTheFrameRegionInBlocks) {
    const QRegion frame(ClockWindow::Hexagon(), Qt::WindingFill);
    for (int zoom = 1; zoom <= MaxZoom; ++zoom) {
        SCOPED_TRACE(zoom);
        // Each frame pixel must become a zoom-by-zoom block. Every window pixel x,y is checked
        // against frame pixel x / zoom, y / zoom, and the bounds must be the frame size times
        // zoom.
        const QRegion zoomed = ZoomedRegion(frame, zoom);
        EXPECT_EQ(zoomed.boundingRect(), QRect(0, 0, 189 * zoom, 163 * zoom));
        int wrong = 0;
        for (int y = 0; y < 163 * zoom; ++y)
            for (int x = 0; x < 189 * zoom; ++x)
                wrong += zoomed.contains(QPoint(x, y)) != frame.contains(QPoint(x / zoom, y / zoom));
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PaintZoomed, EveryWindowPixelIsItsFramePixel) {
    QImage frame(189, 163, QImage::Format_RGB32);
    for (int y = 0; y < 163; ++y)
        for (int x = 0; x < 189; ++x) frame.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) & 0xFF));
    for (int zoom = 1; zoom <= MaxZoom; ++zoom) {
        // The whole window, and parts that do not start or end on a block.
        for (const QRect exposed : {QRect(0, 0, 189 * zoom, 163 * zoom), QRect(3, 5, 40, 17),
                                    QRect(189 * zoom - 7, 163 * zoom - 3, 7, 3)}) {
            SCOPED_TRACE(testing::Message()
                         << "zoom " << zoom << ", exposed " << exposed.x() << "," << exposed.y() << " "
                         << exposed.width() << "x" << exposed.height());
            QImage window(189 * zoom, 163 * zoom, QImage::Format_RGB32);
            window.fill(Qt::black);
            {
                QPainter painter(&window);
                // PaintZoomed is given only the exposed rect, and the check below reads only that
                // rect, so whatever it paints outside is not tested.
                PaintZoomed(painter, frame, zoom, exposed);
            }
            int wrong = 0;
            for (int y = exposed.top(); y <= exposed.bottom(); ++y)
                for (int x = exposed.left(); x <= exposed.right(); ++x)
                    wrong += window.pixel(x, y) != frame.pixel(x / zoom, y / zoom);
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Division floors rather than truncates: -1 / 2 gives -1, not 0, and 11.9 / 3 gives 3.
TEST(FramePointAt, FloorsToTheBlock) {
    EXPECT_EQ(FramePointAt(QPointF(209, 20), 2), QPoint(104, 10));
    EXPECT_EQ(FramePointAt(QPointF(210, 21), 2), QPoint(105, 10));
    EXPECT_EQ(FramePointAt(QPointF(11.9, 2.99), 3), QPoint(3, 0));
    EXPECT_EQ(FramePointAt(QPointF(-1, -4), 2), QPoint(-1, -2));  // a release off the window
    EXPECT_EQ(FramePointAt(QPointF(188, 162), 1), QPoint(188, 162));
}

// The result covers every block the window rect touches. At zoom 2, x 3..4 lies in blocks 1 and 2
// and y 4 in block 2; at zoom 3, 3..5 falls in block 1 alone.
TEST(FrameRectCovering, TheBlocksUnderAWindowRect) {
    EXPECT_EQ(FrameRectCovering(QRect(0, 0, 378, 326), 2), QRect(0, 0, 189, 163));
    EXPECT_EQ(FrameRectCovering(QRect(3, 4, 2, 1), 2), QRect(1, 2, 2, 1));
    EXPECT_EQ(FrameRectCovering(QRect(3, 3, 3, 3), 3), QRect(1, 1, 1, 1));
}

TEST(PlaceAroundCentre, KeepsTheCentreAndNeverPushesFurtherOffTheMonitor) {
    const QRect monitor(0, 0, 1024, 768);
    const QSize one(189, 163), two(378, 326), four(756, 652);
    const struct {
        const char* Name;
        QRect From;
        QSize Size;
        QRect Monitor;
        QPoint Expected;
    } cases[] = {
        {"in the middle", {300, 200, 189, 163}, two, monitor, {205, 118}},  // centre 394.5,281.5 -> 394,281
        {"back out", {205, 118, 378, 326}, one, monitor, {299, 199}},
        {"at the top-left corner", {0, 0, 189, 163}, two, monitor, {0, 0}},
        {"at the bottom-right corner", {835, 605, 189, 163}, two, monitor, {646, 442}},
        {"already hanging off the left", {-100, 300, 189, 163}, two, monitor, {-100, 218}},
        {"hanging off the right stays as far off", {900, 300, 189, 163}, two, monitor, {711, 218}},
        {"larger than the monitor: top-left on it", {300, 200, 189, 163}, four, {0, 0, 640, 480}, {0, 0}},
        {"a second monitor to the right", {1100, 50, 189, 163}, two, {1024, 0, 1280, 1024}, {1024, 0}},
        // Zoomed out from 4 with 40 pixels on the monitor: the centre would be
        // off it, so the window keeps 40 pixels on it.
        {"out with 40 px on at the right", {984, 100, 756, 652}, one, monitor, {984, 344}},
        {"out with 40 px on at the left", {-716, 100, 756, 652}, one, monitor, {-149, 344}},
        {"out with 40 px on at the bottom", {100, 728, 756, 652}, one, monitor, {383, 728}},
        {"out to 3 with 40 px on at the right", {984, 100, 756, 652}, QSize(567, 489), monitor, {984, 181}},
        {"in at the top", {300, -18, 189, 163}, four, monitor, {16, -18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The centre is kept: from 300,200 at 189 by 163, the centre 394.5,281.5 floors to
        // 394,281, so a 378 by 326 window starts at 205,118. The result is pulled onto the
        // monitor, except that a window already hanging off keeps its overhang. A right edge at
        // 900 + 189 = 1089 stays at 1089, giving 711.
        EXPECT_EQ(PlaceAroundCentre(DoubledCentre(c.From), c.Size, c.From, c.Monitor),
                  QRect(c.Expected, c.Size));
    }
}

// The settings key "zoom": 1 to 4, anything else automatic; written only when chosen.
class ZoomKey : public ::testing::Test {
protected:
    std::string Folder() const { return dir.path().toStdString() + "/"; }
    std::string Path() const { return Folder() + "Tokivu.ini"; }
    void Write(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(Path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    QTemporaryDir dir;
};

// Hex and surrounding spaces are accepted. 0, 5, negatives, words, fractions and an empty value
// read as 0, the automatic zoom. 4294967298 is 2^32 + 2 and 258 is 256 + 2, and both also read as
// 0.
TEST_F(ZoomKey, ValuesOutsideOneToFourOrNotNumbersAreAutomatic) {
    const struct {
        const char* Value;
        int Zoom;
    } cases[] = {{"1", 1},  {"2", 2},   {"4", 4},   {"0x3", 3}, {" 3 ", 3},        {"0", 0},  {"5", 0},
                 {"-2", 0}, {"two", 0}, {"2.5", 0}, {"", 0},    {"4294967298", 0}, {"258", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        Write(std::string("[Tokivu]\nzoom=") + c.Value + "\n");
        EXPECT_EQ(LoadSettings(Folder()).Zoom, c.Zoom);
    }
    // With no zoom key at all, the zoom is automatic too.
    Write("[Tokivu]\nsound=0\n");
    EXPECT_EQ(LoadSettings(Folder()).Zoom, 0);
}

TEST_F(ZoomKey, WrittenOnlyWhenChosen) {
    StoredSettings s;
    // A default StoredSettings writes no zoom key.
    SaveSettings(Folder(), s);
    EXPECT_EQ(Read(), "[Tokivu]\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n");
    // A bad value the user wrote stays as it is while the zoom is automatic.
    Write("[Tokivu]\nzoom=9\n");
    // The zoom=9 line already in the file stays in place because the zoom is automatic.
    SaveSettings(Folder(), s);
    EXPECT_EQ(Read(), "[Tokivu]\nzoom=9\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n");
    s.Zoom = 3;
    // A chosen zoom replaces that line in place, and loading the file gives back equal settings.
    SaveSettings(Folder(), s);
    EXPECT_EQ(Read(), "[Tokivu]\nzoom=3\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n");
    EXPECT_EQ(LoadSettings(Folder()), s);
}

}  // namespace
}  // namespace tokivu::test
