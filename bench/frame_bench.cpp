// How long one frame takes to compose: the scene copy, the face, the hands
// and the read-outs (with and without their edge), with the real pictures
// and drawing surface; and what finding its changed area and reading the local time add. The frame and the
// scene change also with a character pack of truecolour pictures beside the
// built-in character, with the bytes their pictures hold.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/clock_constants.h"
#include "core/seeded_random.h"
#include "media/clock_assembly.h"
#include "media/local_clock.h"
#include "packs/pack_pictures.h"
#include "packs/pack_reader.h"
#include "settings/clock_settings.h"
#include "window/frame_presenter.h"

namespace {

using namespace tokivu;

// The built-in pictures as a pack of truecolour PNGs, made once.
std::shared_ptr<const Pack> TruecolourPack() {
    static QTemporaryDir dir;
    static const std::shared_ptr<const Pack> pack = [] {
        const QString folder = dir.path() + "/packs/truecolour";
        QDir().mkpath(folder);
        for (const PackPicture& picture : PackPictures()) {
            const QString name = QString::fromStdString(picture.Name);
            QImage(":/BMP/" + name, "BMP")
                .convertToFormat(QImage::Format_RGB32)
                .save(folder + "/" + name + ".png");
        }
        std::ofstream((folder + "/pack.ini").toStdString()) << "[Pack]\nname=Truecolour\n";
        return std::make_shared<const Pack>(ReadPack({"truecolour", (dir.path() + "/packs").toStdString()}));
    }();
    return pack;
}

enum Character { BuiltIn, Truecolour };

struct Rig {
    Silence Sound;
    LocalClock Time;
    SeededRandom Random{42};
    ClockAssembly Parts{Sound, Time, Random};
    Clock& Core = Parts.Core;

    explicit Rig(bool handsAndReadouts, Character character = BuiltIn, bool outline = true) {
        StoredSettings settings;
        settings.ShowHands = settings.ShowReadouts = handsAndReadouts;
        settings.Outline = outline ? 1 : 0;
        ApplyToClock(settings, Core);
        if (character == Truecolour) Parts.Pictures.SwitchCharacter(TruecolourPack());
        Parts.Create();
        Core.Scenes().ChangeScene(2);  // the face is in view
        Core.Scenes().GoHome();
    }
};

// The bytes the picture slots hold: the back buffer, the scene, the panel and the face frames.
double PictureBytes(const Rig& rig) {
    double bytes = 0;
    for (int slot = 0; slot < PictureSlotCount; ++slot)
        bytes +=
            static_cast<double>(rig.Parts.Pictures.Picture(static_cast<PictureSlot>(slot)).sizeInBytes());
    return bytes;
}

void DrawFrame(benchmark::State& state) {
    Rig rig(state.range(0) != 0, static_cast<Character>(state.range(1)), state.range(2) != 0);
    for (auto _ : state) rig.Core.DrawFrame();
    state.counters["picture_bytes"] = PictureBytes(rig);
}
// The edge round the hands and read-outs beside the plain look.
BENCHMARK(DrawFrame)
    ->ArgsProduct({{0, 1}, {BuiltIn, Truecolour}, {0, 1}})
    ->ArgNames({"hands_and_readouts", "truecolour_pack", "outline"})
    ->Unit(benchmark::kMicrosecond);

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
    Rig rig(true, static_cast<Character>(state.range(0)));
    uint8_t scene = 1;
    for (auto _ : state) {
        rig.Core.Scenes().ChangeScene(scene++ % 16 + 1);
        // Scene changes come 19 s apart: a pack's worker has decoded the
        // next one by then, as it has here.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
    }
    state.counters["picture_bytes"] = PictureBytes(rig);
}
BENCHMARK(SceneChange)
    ->Arg(BuiltIn)
    ->Arg(Truecolour)
    ->ArgName("truecolour_pack")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
