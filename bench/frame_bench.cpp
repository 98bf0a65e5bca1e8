// How long one frame takes to compose: the scene copy, the face, the hands
// and the read-outs, with the real pictures and drawing surface; and what
// finding its changed area and reading the local time add.
#include <benchmark/benchmark.h>
#include <QGuiApplication>

#include "media/clock_assembly.h"
#include "core/clock_constants.h"
#include "core/seeded_random.h"
#include "media/local_clock.h"
#include "settings/clock_settings.h"
#include "window/frame_presenter.h"

namespace {

using namespace tokivu;

struct Rig {
    Silence Sound;
    LocalClock Time;
    SeededRandom Random{42};
    ClockAssembly Parts{Sound, Time, Random};
    Clock& Core = Parts.Core;

    explicit Rig(bool handsAndReadouts) {
        StoredSettings settings;
        settings.ShowHands = settings.ShowReadouts = handsAndReadouts;
        ApplyToClock(settings, Core);
        Parts.Create();
        Core.Scenes().ChangeScene(2);  // the face is in view
        Core.Scenes().GoHome();
    }
};

void DrawFrame(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    for (auto _ : state) rig.Core.DrawFrame();
}
BENCHMARK(DrawFrame)->Arg(0)->Arg(1)->ArgName("hands_and_readouts")->Unit(benchmark::kMicrosecond);

void DrawAndPresentFrame(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    FramePresenter presenter(ClockWidth, ClockHeight, PictureStore::PixelFormat);
    rig.Parts.Pictures.SetPresenter([&](const QImage& frame) { presenter.Present(frame); });
    for (auto _ : state) rig.Core.DrawFrame();
}
BENCHMARK(DrawAndPresentFrame)->Arg(0)->Arg(1)->ArgName("hands_and_readouts")->Unit(benchmark::kMicrosecond);

void LocalTimeNow(benchmark::State& state) {
    LocalClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(clock.Now());
}
BENCHMARK(LocalTimeNow);

void SceneChange(benchmark::State& state) {
    Rig rig(true);
    uint8_t scene = 1;
    for (auto _ : state) rig.Core.Scenes().ChangeScene(scene++ % 16 + 1);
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
