#pragma once
#include <QImage>
#include <QRect>
#include <array>

namespace tokivu {

// The rectangles of one frame that differ from what the window shows, in
// frame pixels (1x). At most Capacity; further changes widen the last one.
struct ChangedRects {
    static constexpr int Capacity = 8;
    std::array<QRect, Capacity> Rects;
    int Count = 0;

    const QRect* begin() const { return Rects.data(); }
    const QRect* end() const { return Rects.data() + Count; }
    bool Empty() const { return Count == 0; }
};

// Keeps the picture the window shows and takes each new frame into it,
// reporting only what changed, so that an unchanged frame costs the display
// nothing and a second-hand step costs a few small rectangles.
class FramePresenter {
public:
    // Changed rows closer than this share one rectangle: a few more pixels
    // are cheaper than another request to the display.
    static constexpr int MergeGapRows = 4;

    FramePresenter(int width, int height, QImage::Format format);

    // Copies what differs in `frame` (same size and format as Shown) into
    // Shown and returns where it differs. Allocates nothing.
    const ChangedRects& Present(const QImage& frame);

    const QImage& Shown() const { return shown_; }

    // Keeps what is shown in the caller's memory from now on (rows of
    // `bytesPerLine` for the same size and format), its pixels copied there.
    void KeepShownIn(uchar* pixels, qsizetype bytesPerLine);
    // Back to memory of its own, before the caller's storage goes.
    void KeepShownOwn();

private:
    void Add(const QRect& rect);

    QImage shown_;
    ChangedRects changed_;
};

}  // namespace tokivu
