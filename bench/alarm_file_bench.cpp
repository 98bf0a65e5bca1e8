// What an alarm costs the window when it starts, side by side: the built-in
// alarm, a small Tokivu.wav and the largest one allowed (64 MiB). A timer
// ticks every 80 ms as the window's does; at one tick the alarm is asked
// for, as the countdown does. For each case: how long that call held the
// tick up, the longest gap between ticks in the 3 s after, how soon the
// alarm's stream was open, the peak of the heap and of the process's own
// memory while it rang, and what the process kept once it stopped.
// Needs a sound server: bench/alarm_file_usage.sh starts a private one.
#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/pulse_sound_backend.h"
#include "media/sound_cues.h"
#include "tests/heap_peak.h"
#include "tests/own_memory.h"
#include "tests/wave_header.h"

namespace {

using namespace tokivu;
using tokivu::test::OwnMemoryKb;

// 24-bit stereo 48000 Hz of a 1 kHz tone, `bytes` in all.
void WriteWave(const std::string& path, uint64_t bytes) {
    const uint32_t data = static_cast<uint32_t>(bytes - 44) / 6 * 6;
    std::ofstream out(path, std::ios::binary);
    out << test::WaveHeader(2, 48000, 24, data);
    std::string second(48000 * 6, '\0');
    for (size_t frame = 0; frame < 48000; ++frame) {
        const auto v = static_cast<int32_t>(std::lround(2e6 * std::sin(2 * M_PI * 1000 * frame / 48000.0)));
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 3; ++b) second[frame * 6 + c * 3 + b] = static_cast<char>(v >> (8 * b));
    }
    for (uint32_t left = data; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(second.size()));
        out.write(second.data(), n);
        left -= n;
    }
}

struct Figures {
    double callMs = 0, longestGapMs = 0, openAfterMs = -1;
    long ownBeforeKb = 0, ownPeakKb = 0, ownAfterKb = 0;
    size_t heapPeakKb = 0, heapAfterKb = 0;
};

constexpr int TickMs = 80;
constexpr int AlarmAtTick = 10;
constexpr int RingTicks = 3000 / TickMs;
constexpr int AfterStopMs = 1000;

Figures Measure(PulseSoundBackend& backend, SoundCues& cues) {
    Figures f;
    QTimer timer;
    timer.setInterval(TickMs);
    timer.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    clock.start();
    int tick = 0;
    qint64 lastTick = 0, alarmAt = 0;
    size_t heapBefore = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        ++tick;
        if (tick == AlarmAtTick) {
            f.ownBeforeKb = OwnMemoryKb();
            test::ResetHeapPeak();
            heapBefore = test::HeapInUse();
            alarmAt = clock.nsecsElapsed();
            cues.PlayAlarm();
            f.callMs = (clock.nsecsElapsed() - alarmAt) / 1e6;
        } else if (tick > AlarmAtTick) {
            f.longestGapMs = std::max(f.longestGapMs, (now - lastTick) / 1e6);
            if (f.openAfterMs < 0 && backend.Streaming()) f.openAfterMs = (now - alarmAt) / 1e6;
            f.ownPeakKb = std::max(f.ownPeakKb, OwnMemoryKb());
        }
        lastTick = clock.nsecsElapsed();
        if (tick == AlarmAtTick + RingTicks) {
            f.heapPeakKb = (test::HeapPeak() - heapBefore) / 1024;
            cues.StopSound();
            timer.stop();
            QTimer::singleShot(AfterStopMs, [&] {
                f.ownAfterKb = OwnMemoryKb();
                f.heapAfterKb = test::HeapInUse() / 1024;
                QCoreApplication::quit();
            });
        }
    });
    timer.start();
    QCoreApplication::exec();
    return f;
}

}  // namespace

int main(int argc, char* argv[]) {
    // As the clock's own main sets it: large blocks go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string small = folder + "small.wav", largest = folder + "largest.wav";
    WriteWave(small, 48000 * 6 / 2);  // half a second
    WriteWave(largest, MaxWaveFileBytes);

    PulseSoundBackend backend(PulseSoundBackend::Identity{"Alarm bench", ""});
    SoundCues cues(backend);
    cues.SetAlarmPath(folder + "Tokivu.wav");
    cues.LoadBuiltInSounds();
    std::printf("%-26s %9s %9s %9s %12s %12s %12s %12s\n", "alarm", "call", "max gap", "open", "heap +peak",
                "own before", "own peak", "own after");
    std::printf("%-26s %9s %9s %9s %12s %12s %12s %12s\n", "", "ms", "ms", "ms", "+kB", "kB", "kB", "kB");
    const std::pair<const char*, std::string> cases[] = {
        {"built-in (no file)", ""}, {"Tokivu.wav of 0.5 s", small}, {"Tokivu.wav of 64 MiB", largest}};
    for (const auto& [name, file] : cases) {
        std::filesystem::remove(cues.AlarmPath());
        if (!file.empty()) std::filesystem::copy_file(file, cues.AlarmPath());
        const Figures f = Measure(backend, cues);
        std::printf("%-26s %9.2f %9.1f %9.0f %12zu %12ld %12ld %12ld\n", name, f.callMs, f.longestGapMs,
                    f.openAfterMs, f.heapPeakKb, f.ownBeforeKb, f.ownPeakKb, f.ownAfterKb);
    }
    return 0;
}
