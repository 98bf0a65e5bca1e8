// What the window is told to repaint: only the rows and columns that changed,
// and what it then shows equals the frame.
#include <gtest/gtest.h>

#include <QRegion>
#include <random>
#include <vector>

#include "window/frame_presenter.h"

namespace tokivu::test {
namespace {

constexpr int W = 189, H = 163;
constexpr QImage::Format Format = QImage::Format_RGB32;

QImage Black() {
    QImage frame(W, H, Format);
    frame.fill(Qt::black);
    return frame;
}

// Every pixel where the two differ lies in one of the rectangles.
void ExpectCovered(const QImage& before, const QImage& after, const ChangedRects& changed) {
    // The union of the rectangles, so a pixel counts as covered if any one of them holds it.
    QRegion region;
    for (const QRect& r : changed) region += r;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                // Stops at the first uncovered pixel and prints its position.
                ASSERT_TRUE(region.contains(QPoint(x, y))) << x << "," << y;
            }
}

TEST(FramePresenter, AnUnchangedFrameChangesNothing) {
    FramePresenter presenter(W, H, Format);
    // A new presenter shows black, so a black first frame reports no change.
    EXPECT_TRUE(presenter.Present(Black()).Empty());
    QImage frame = Black();
    frame.setPixel(10, 20, 0xff123456);
    EXPECT_FALSE(presenter.Present(frame).Empty());
    // The same frame again leaves nothing to repaint, because each Present updates what is shown.
    EXPECT_TRUE(presenter.Present(frame).Empty());
    EXPECT_EQ(presenter.Shown(), frame);
}

struct Case {
    const char* Name;
    std::vector<QPoint> Pixels;
    std::vector<QRect> Expected;
};

TEST(FramePresenter, ChangedRowsCloseTogetherShareARectangleFarOnesDoNot) {
    // Changed rows at most MergeGapRows apart share one rectangle spanning the changed columns of
    // all of them. Pixels at (10,20) and (30,20+gap) give x 10..30, a width of 21, and gap+1 rows.
    // One row further apart, they stay two 1x1 rectangles.
    const Case cases[] = {
        {"one pixel", {{5, 7}}, {QRect(5, 7, 1, 1)}},
        {"corners of one row", {{0, 3}, {W - 1, 3}}, {QRect(0, 3, W, 1)}},
        {"first and last row", {{0, 0}, {W - 1, H - 1}}, {QRect(0, 0, 1, 1), QRect(W - 1, H - 1, 1, 1)}},
        {"rows within the gap",
         {{10, 20}, {30, 20 + FramePresenter::MergeGapRows}},
         {QRect(10, 20, 21, FramePresenter::MergeGapRows + 1)}},
        {"rows past the gap",
         {{10, 20}, {30, 21 + FramePresenter::MergeGapRows}},
         {QRect(10, 20, 1, 1), QRect(30, 21 + FramePresenter::MergeGapRows, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FramePresenter presenter(W, H, Format);
        QImage frame = Black();
        for (const QPoint& p : c.Pixels) frame.setPixel(p, 0xffffff00);
        const ChangedRects& changed = presenter.Present(frame);
        // Compared as a list, so the order of the rectangles matters too.
        EXPECT_EQ(std::vector<QRect>(changed.begin(), changed.end()), c.Expected);
        EXPECT_EQ(presenter.Shown(), frame);
    }
}

TEST(FramePresenter, MoreBandsThanRectanglesWidenTheLast) {
    FramePresenter presenter(W, H, Format);
    QImage frame = Black();
    // One pixel every 2*MergeGapRows rows keeps each band beyond the gap from the next, giving
    // more bands than a ChangedRects can hold.
    for (int y = 0; y < H; y += 2 * FramePresenter::MergeGapRows) frame.setPixel(y % W, y, 0xffff0000);
    const ChangedRects& changed = presenter.Present(frame);
    // The list is exactly full, and ExpectCovered checks that no changed pixel falls outside it.
    EXPECT_EQ(changed.Count, ChangedRects::Capacity);
    ExpectCovered(Black(), frame, changed);
    EXPECT_EQ(presenter.Shown(), frame);
}

TEST(FramePresenter, RandomChangesAreCoveredAndShown) {
    // A fixed seed makes every run draw the same changes.
    std::mt19937 rng(42);
    FramePresenter presenter(W, H, Format);
    QImage previous = Black();
    for (int round = 0; round < 50; ++round) {
        QImage frame = previous.copy();
        // A few rectangles of new colour, like hands, read-outs and a blink.
        const int n = static_cast<int>(rng() % 5);
        for (int i = 0; i < n; ++i) {
            const int x = static_cast<int>(rng() % W), y = static_cast<int>(rng() % H);
            const int w = 1 + static_cast<int>(rng() % 30), h = 1 + static_cast<int>(rng() % 30);
            // Rectangles running past the right or bottom edge are clipped.
            for (int yy = y; yy < std::min(H, y + h); ++yy)
                for (int xx = x; xx < std::min(W, x + w); ++xx)
                    frame.setPixel(xx, yy, 0xff000000 | (rng() & 0xffffff));
        }
        const ChangedRects& changed = presenter.Present(frame);
        ExpectCovered(previous, frame, changed);
        for (const QRect& r : changed) EXPECT_TRUE(QRect(0, 0, W, H).contains(r));
        ASSERT_EQ(presenter.Shown(), frame) << "round " << round;
        previous = frame;
    }
}

// The shown frame may live in memory the window shares with the display:
// every change lands there, in place, until the presenter takes it back.
TEST(FramePresenter, KeepsTheShownFrameInTheCallersMemoryUntilToldOtherwise) {
    // A nonzero fill, so untouched memory differs from the black frame copied in.
    std::vector<uint32_t> outside(static_cast<size_t>(W) * H, 0x12345678);
    const auto outsideImage = [&] {
        // Wraps the vector's bytes at 4 bytes a pixel and copies them, so each call gives a
        // snapshot of the buffer at that moment.
        return QImage(reinterpret_cast<const uchar*>(outside.data()), W, H, W * 4, Format).copy();
    };
    FramePresenter presenter(W, H, Format);
    QImage first = Black();
    first.setPixel(5, 6, 0xffabcdef);
    presenter.Present(first);

    // From here on, the shown frame lives in outside, with W*4 bytes to a row.
    presenter.KeepShownIn(reinterpret_cast<uchar*>(outside.data()), W * 4);
    EXPECT_EQ(presenter.Shown().constBits(), reinterpret_cast<const uchar*>(outside.data()));
    // Switching copies the frame already shown into the new memory.
    EXPECT_EQ(outsideImage(), first);  // what was shown came along
    QImage second = first.copy();
    second.setPixel(100, 100, 0xff00ff00);
    EXPECT_FALSE(presenter.Present(second).Empty());
    EXPECT_EQ(presenter.Shown().constBits(), reinterpret_cast<const uchar*>(outside.data()));
    EXPECT_EQ(outsideImage(), second);

    // Later frames go back to the presenter's own memory.
    presenter.KeepShownOwn();
    QImage third = Black();
    presenter.Present(third);
    EXPECT_EQ(presenter.Shown(), third);
    EXPECT_EQ(outsideImage(), second);  // no longer written
}

}  // namespace
}  // namespace tokivu::test
