// A tick composes its frame without allocating: pictures are converted and
// glyphs prepared once, not per frame.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

#include "core/seeded_random.h"
#include "media/buffer_canvas.h"
#include "media/picture_store.h"
#include "tests/fakes.h"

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

TEST(FrameCost, TicksAllocateNothingOnceTheSceneIsLoaded) {
    ClockState state;
    PictureStore pictures;
    BufferCanvas canvas(pictures.Picture(PictureSlot::BackBuffer));
    RecordingSound sound;
    FixedTime time;
    SeededRandom random(7);
    Clock clock(state, pictures, canvas, sound, time, random);
    pictures.NewBuffer(PictureSlot::BackBuffer);
    pictures.NewBuffer(PictureSlot::SceneBitmap);
    clock.StartScenes();
    clock.ChangeScene(2);  // the face in view: every feature copy happens
    state.PanX = state.PanY = 0;
    state.TimerMinutes = 12;
    state.LastSecond = 30;
    clock.Timer1Timer();  // the first frame prepares the glyphs

    counting = true;
    for (int tick = 0; tick < 200; ++tick) {
        time.Time = {tick % 24, tick % 60, (tick / 12) % 60, tick * 80 % 1000};
        state.PanRight = tick % 50 < 20;
        clock.Timer1Timer();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(state.CurrentScene, 2);
}

}  // namespace
}  // namespace tokivu::test
