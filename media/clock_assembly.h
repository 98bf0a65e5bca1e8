#pragma once

#include "core/clock.h"
#include "media/buffer_canvas.h"
#include "media/picture_store.h"

namespace tokivu {

// The parts every running clock is made of: the picture slots, the drawing
// surface over the back buffer and the core, over the given sound, time and
// randomness. The window, the frame tool and the benchmark all build this.
class ClockAssembly {
public:
    ClockAssembly(SoundCuePort& sound, TimeSource& time, RandomSource& random)
        : Canvas(Pictures.Picture(PictureSlot::BackBuffer)), Core(Pictures, Canvas, sound, time, random) {}

    // The buffers, the panel picture and the first scene. Throws
    // ResourceError when a built-in picture is missing.
    void Create();
    // Releases every picture.
    void Release();

    PictureStore Pictures;
    BufferCanvas Canvas;
    Clock Core;
};

}  // namespace tokivu
