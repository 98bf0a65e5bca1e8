// How long one frame takes to compose: the scene copy, the face, the hands
// and the read-outs, with the real pictures and drawing surface.
#include <benchmark/benchmark.h>
#include <QGuiApplication>

#include "core/clock.h"
#include "core/seeded_random.h"
#include "media/buffer_canvas.h"
#include "media/local_clock.h"
#include "media/picture_store.h"

namespace {

using namespace tokivu;

class Silence final : public SoundCuePort {
public:
    void PlayClick() override {}
    void PlayTicking() override {}
    void PlayAlarm() override {}
    void StopSound() override {}
};

struct Rig {
    ClockState State;
    PictureStore Pictures;
    BufferCanvas Canvas{Pictures.Picture(PictureSlot::BackBuffer)};
    Silence Sound;
    LocalClock Time;
    SeededRandom Random{42};
    Clock Core{State, Pictures, Canvas, Sound, Time, Random};

    Rig() {
        Pictures.NewBuffer(PictureSlot::BackBuffer);
        Pictures.NewBuffer(PictureSlot::SceneBitmap);
        Core.StartScenes();
        Core.ChangeScene(2);  // the face is in view
        State.PanX = State.PanY = 0;
    }
};

void DrawFrame(benchmark::State& state) {
    Rig rig;
    rig.State.AnaMode = state.range(0) != 0;
    rig.State.DigMode = state.range(0) != 0;
    for (auto _ : state) rig.Core.DrawFrame();
}
BENCHMARK(DrawFrame)->Arg(0)->Arg(1)->ArgName("hands_and_readouts")->Unit(benchmark::kMicrosecond);

void SceneChange(benchmark::State& state) {
    Rig rig;
    uint8_t scene = 1;
    for (auto _ : state) rig.Core.ChangeScene(scene++ % 16 + 1);
}
BENCHMARK(SceneChange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
