// A tick composes and presents its frame without allocating: pictures are
// converted and glyphs prepared once, not per frame, and the changed area of
// a frame is found in place.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

#include "core/clock_constants.h"
#include "core/seeded_random.h"
#include "media/clock_assembly.h"
#include "tests/fakes.h"
#include "window/frame_presenter.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Every allocation of the program, Qt's included, goes through these (glibc).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size) {
    if (counting) ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    if (counting) ++allocations;
    return __libc_realloc(p, size);
}
}

namespace tokivu::test {
namespace {

TEST(FrameCost, TicksComposeAndPresentWithoutAllocatingOnceTheSceneIsLoaded) {
    RecordingSound sound;
    FixedTime time;
    SeededRandom random(7);
    ClockAssembly parts(sound, time, random);
    Clock& clock = parts.Core;
    FramePresenter presenter(ClockWidth, ClockHeight, PictureStore::PixelFormat);
    int changedRects = 0;
    parts.Pictures.SetPresenter([&](const QImage& frame) { changedRects += presenter.Present(frame).Count; });
    parts.Create();
    clock.Scenes().ChangeScene(2);  // the face in view: every feature copy happens
    clock.Scenes().GoHome();
    clock.Countdown().RunFrom(12, 0, 30);
    clock.Tick();  // the first frame prepares the glyphs

    counting = true;
    for (int tick = 0; tick < 200; ++tick) {
        time.Time = {tick % 24, tick % 60, (tick / 12) % 60, tick * 80 % 1000};
        clock.Scenes().SetPanning(PanDirection::Right, tick % 50 < 20);
        clock.Tick();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(clock.Scenes().Scene(), 2);
    EXPECT_GE(changedRects, 200);  // the frames did reach the presenter
    EXPECT_EQ(presenter.Shown(), parts.Pictures.Picture(PictureSlot::BackBuffer));
}

}  // namespace
}  // namespace tokivu::test
