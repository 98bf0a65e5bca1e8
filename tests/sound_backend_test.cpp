// The Qt back end against whatever output this machine has: a sound server,
// or none at all, where every request must be silence and nothing may hang.
#include "media/qt_sound_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "media/sound_cues.h"

namespace tokivu {
namespace {

constexpr uint32_t Loop = SoundAsync | SoundNoDefault | SoundMemory | SoundLoop;
constexpr uint32_t Once = SoundAsync | SoundNoDefault | SoundMemory;
constexpr uint32_t FileLoop = SoundAsync | SoundNoDefault | SoundLoop;

bool HaveOutput() { return !QMediaDevices::defaultAudioOutput().isNull(); }

// Runs the event loop until done() or a generous deadline: long enough for
// any sound here to end, so that a sink that is never released shows.
template <typename Done>
bool Settle(Done done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class QtSoundBackendTest : public testing::Test {
protected:
    QtSoundBackendTest() {
        cues_.LoadSound("PBC0", TickSound);
        cues_.LoadSound("PBC1", ClickSound);
    }
    SoundSource Slot(int index) const { return {cues_.Slot(index), {}}; }
    std::string Write(const char* name, const std::string& bytes) const {
        const std::string path = dir_.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string BuiltInClickFile() const {
        const auto& image = *cues_.Slot(ClickSound);
        return Write("click.wav", std::string(image.begin(), image.end()));
    }

    QTemporaryDir dir_;
    std::string exeDir_;
    QtSoundBackend backend_;
    SoundCues cues_{backend_, exeDir_};
};

TEST_F(QtSoundBackendTest, RequestsReplaceAndStopQuicklyInARow) {
    const std::string file = BuiltInClickFile();
    for (int round = 0; round < 5; ++round) {
        backend_.PlaySound(Slot(TickSound), Loop);
        backend_.PlaySound(Slot(ClickSound), Once);
        QCoreApplication::processEvents();
        backend_.PlaySound({nullptr, file}, FileLoop);
        backend_.PlaySound(Slot(ClickSound), Loop);
        EXPECT_EQ(backend_.Playing(), HaveOutput());
        backend_.PlaySound({}, SoundSync);
        EXPECT_FALSE(backend_.Playing());
        backend_.PlaySound({}, SoundSync);  // stopping silence is harmless
    }
    backend_.PlaySound(Slot(TickSound), Loop);
    // Destroying the back end with a sound playing stops it.
}

TEST_F(QtSoundBackendTest, RequestsAndDestructionNeverRunTheEventLoop) {
    // The window stops the sound while it is being destroyed: a timer firing
    // inside that call would tick a half-destroyed clock.
    bool fired = false;
    {
        QtSoundBackend backend;
        backend.PlaySound(Slot(TickSound), Loop);
        QTimer::singleShot(0, [&] { fired = true; });
        backend.PlaySound(Slot(ClickSound), Once);
        backend.PlaySound(Slot(TickSound), Loop);
        backend.PlaySound({}, SoundSync);
        backend.PlaySound(Slot(TickSound), Loop);
    }
    EXPECT_FALSE(fired);
    EXPECT_TRUE(Settle([&] { return fired; }));
}

TEST_F(QtSoundBackendTest, OneShotIsReleasedAfterItsEnd) {
    backend_.PlaySound(Slot(ClickSound), Once);
    EXPECT_TRUE(Settle([&] { return !backend_.Playing(); }));
}

TEST_F(QtSoundBackendTest, SynchronousOneShotReturnsWhenDone) {
    backend_.PlaySound(Slot(ClickSound), SoundNoDefault | SoundMemory);
    EXPECT_FALSE(backend_.Playing());
}

TEST_F(QtSoundBackendTest, LoopKeepsPlayingUntilStopped) {
    backend_.PlaySound(Slot(TickSound), Loop);
    // Several passes of the 0.557 s loop.
    Settle([] { return false; }, 1500);
    EXPECT_EQ(backend_.Playing(), HaveOutput());
    backend_.PlaySound({}, SoundSync);
    EXPECT_FALSE(backend_.Playing());
}

TEST_F(QtSoundBackendTest, BrokenAlarmFilesAreSilence) {
    const auto& good = *cues_.Slot(ClickSound);
    std::string truncated(good.begin(), good.begin() + 30);
    std::string pastEnd(good.begin(), good.end() - 100);
    std::string random(4096, '\0');
    std::mt19937 generator(7);
    for (char& c : random) c = static_cast<char>(generator());
    std::filesystem::create_directory(dir_.filePath("dir.wav").toStdString());

    const std::vector<std::string> paths{
        Write("empty.wav", ""),
        Write("truncated.wav", truncated),
        Write("past-end.wav", pastEnd),
        Write("random.wav", random),
        dir_.filePath("dir.wav").toStdString(),
        dir_.filePath("missing.wav").toStdString(),
    };
    for (const std::string& path : paths) {
        backend_.PlaySound(Slot(TickSound), Loop);
        backend_.PlaySound({nullptr, path}, FileLoop);
        EXPECT_FALSE(backend_.Playing()) << path;  // the ticking stopped, nothing replaced it
        backend_.PlaySound({}, SoundSync);
        EXPECT_FALSE(backend_.Playing()) << path;
    }
}

TEST_F(QtSoundBackendTest, NoSoundStopsWhateverTheFlags) {
    for (uint32_t flags : {uint32_t{SoundSync}, Once, Loop, FileLoop}) {
        backend_.PlaySound(Slot(TickSound), Loop);
        backend_.PlaySound({}, flags);
        EXPECT_FALSE(backend_.Playing()) << flags;
    }
    // A broken image is silence too, and stays so when asked again.
    const auto image = std::make_shared<const std::vector<uint8_t>>(100, 0x52);
    for (int i = 0; i < 2; ++i) {
        backend_.PlaySound({image, {}}, Loop);
        EXPECT_FALSE(backend_.Playing());
    }
}

}  // namespace
}  // namespace tokivu
