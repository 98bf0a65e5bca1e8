// The PulseAudio back end against a private sound server of its own (a null
// sink in a temporary runtime folder), which a test starts, kills and starts
// again; and against no server at all, where every request is silence.
#include "media/pulse_sound_backend.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "formats/wave_file.h"
#include "media/sound_cues.h"
#include "tests/wave_header.h"

namespace tokivu {
namespace {

// Polls done() until it holds or a generous deadline passes.
template <typename Done>
bool Settle(Done done, int ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

bool HavePulseAudio() { return std::system("command -v pulseaudio >/dev/null 2>&1") == 0; }

class PulseSoundBackendTest : public testing::Test {
protected:
    PulseSoundBackendTest() {
        // Only the server this test starts, in its own folder, is to be found.
        const std::string runtime = dir_.filePath("pulse").toStdString();
        const std::string xdg = dir_.filePath("xdg").toStdString();
        std::filesystem::create_directories(runtime);
        std::filesystem::create_directories(xdg);
        std::filesystem::permissions(xdg, std::filesystem::perms::owner_all);
        setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
        unsetenv("PULSE_SERVER");
        cues_.LoadBuiltInSounds();
    }
    ~PulseSoundBackendTest() override {
        backend_.reset();
        if (serverStarted_) KillServer();
    }

    void StartServer() {
        ASSERT_EQ(std::system("pulseaudio -D --system=false --exit-idle-time=-1 -n "
                              "--load='module-null-sink sink_name=test_sink' "
                              "--load=module-native-protocol-unix >/dev/null 2>&1"),
                  0);
        serverStarted_ = true;
    }
    void KillServer() { [[maybe_unused]] int r = std::system("pulseaudio --kill >/dev/null 2>&1"); }

    SoundSource Slot(int index) const { return SoundSource::BuiltIn(cues_.Slot(index)); }
    std::string Write(const char* name, const std::string& bytes) const {
        const std::string path = dir_.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    PulseSoundBackend& Backend() {
        if (!backend_)
            backend_ = std::make_unique<PulseSoundBackend>(
                PulseSoundBackend::Identity{"Test Clock", "test-clock-icon"});
        return *backend_;
    }
    bool Connects() {
        return Settle([&] { return Backend().Connected(); });
    }

    QTemporaryDir dir_;
    class NoBackend final : public SoundBackend {
        void PlayOnce(const SoundSource&) override {}
        void Loop(const SoundSource&) override {}
        void Stop() override {}
    } unused_;
    SoundCues cues_{unused_};  // only to load the built-in sounds
    std::unique_ptr<PulseSoundBackend> backend_;
    bool serverStarted_ = false;
};

TEST_F(PulseSoundBackendTest, WithoutAServerEveryRequestIsSilence) {
    PulseSoundBackend& backend = Backend();
    for (int round = 0; round < 3; ++round) {
        backend.Loop(Slot(TickSound));
        backend.PlayOnce(Slot(ClickSound));
        backend.Loop(SoundSource::File(dir_.filePath("missing.wav").toStdString()));
        EXPECT_FALSE(backend.Streaming());
        backend.Stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past a couple of attempts
    EXPECT_FALSE(backend.Connected());
    EXPECT_FALSE(backend.Streaming());
    // Destroying it with a loop asked for and no server ends at once.
}

// Listens where the server's socket would be, and counts who knocks: each
// knock is taken and hung up on, as by a server that is going away.
class KnockCounter {
public:
    explicit KnockCounter(const std::string& path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 8), 0);
        thread_ = std::thread([this] {
            pollfd waiting{listener_, POLLIN, 0};
            while (!done_) {
                if (poll(&waiting, 1, 50) <= 0) continue;
                const int knock = accept(listener_, nullptr, nullptr);
                if (knock >= 0) close(knock);
                ++knocks_;
            }
        });
    }
    ~KnockCounter() {
        done_ = true;
        thread_.join();
        close(listener_);
    }
    int Knocks() const { return knocks_; }

private:
    int listener_;
    std::atomic<bool> done_{false};
    std::atomic<int> knocks_{0};
    std::thread thread_;
};

TEST_F(PulseSoundBackendTest, AServerIsAskedForOnlyWhileThereIsASoundToPlay) {
    KnockCounter server(dir_.filePath("pulse/native").toStdString());
    PulseSoundBackend& backend = Backend();  // asks once, at the start
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(server.Knocks(), 1);

    // A one-shot asks once and is dropped when nobody answers.
    backend.PlayOnce(Slot(ClickSound));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(server.Knocks(), 2);

    // A loop asks again about once a retry period (a knock, then a full
    // attempt, where something listens), until it is stopped.
    backend.Loop(Slot(TickSound));
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const int whileLooping = server.Knocks() - 2;
    EXPECT_GE(whileLooping, 2);   // not given up
    EXPECT_LE(whileLooping, 12);  // no busy loop
    backend.Stop();
    const int stoppedAt = server.Knocks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_LE(server.Knocks(), stoppedAt + 2);  // an attempt under way when it stopped
}

TEST_F(PulseSoundBackendTest, LoopPlaysUntilStoppedAndAOneShotEndsByItself) {
    if (!HavePulseAudio()) GTEST_SKIP() << "no pulseaudio here";
    StartServer();
    ASSERT_TRUE(Connects());
    PulseSoundBackend& backend = Backend();
    backend.Loop(Slot(TickSound));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // several passes of the 0.557 s loop
    EXPECT_TRUE(backend.Streaming());
    backend.Stop();
    EXPECT_FALSE(backend.Streaming());

    backend.PlayOnce(Slot(ClickSound));
    EXPECT_TRUE(backend.Streaming());
    // Kept while the server may still play its end, then closed.
    EXPECT_TRUE(Settle([&] { return !backend.Streaming(); }));

    // Requests in a quick row, as the panel makes them; the last one holds.
    for (int round = 0; round < 5; ++round) {
        backend.Loop(Slot(TickSound));
        backend.PlayOnce(Slot(ClickSound));
        backend.Loop(Slot(ClickSound));
        backend.Stop();
        backend.Stop();  // stopping silence is harmless
    }
    backend.Loop(Slot(TickSound));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(backend.Streaming());
    // Destroying the back end with a sound playing stops it.
}

TEST_F(PulseSoundBackendTest, ALoopStartsWhenAServerAppearsAndComesBackAfterARestart) {
    if (!HavePulseAudio()) GTEST_SKIP() << "no pulseaudio here";
    PulseSoundBackend& backend = Backend();
    backend.Loop(Slot(TickSound));
    EXPECT_FALSE(backend.Streaming());

    StartServer();
    ASSERT_TRUE(Connects());
    EXPECT_TRUE(Settle([&] { return backend.Streaming(); }));

    KillServer();
    EXPECT_TRUE(Settle([&] { return !backend.Connected(); }));
    EXPECT_FALSE(backend.Streaming());
    StartServer();
    EXPECT_TRUE(Settle([&] { return backend.Connected() && backend.Streaming(); }));

    // A stop is not undone by a restart, and with nothing to play the server
    // is not asked for at all; the next sound asks, and plays at once.
    backend.Stop();
    KillServer();
    EXPECT_TRUE(Settle([&] { return !backend.Connected(); }));
    StartServer();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past two retry periods
    EXPECT_FALSE(backend.Connected());
    EXPECT_FALSE(backend.Streaming());
    backend.PlayOnce(Slot(ClickSound));
    EXPECT_TRUE(Settle([&] { return backend.Connected() && backend.Streaming(); }));
    EXPECT_TRUE(Settle([&] { return !backend.Streaming(); }));  // played once, not looped
}

TEST_F(PulseSoundBackendTest, BrokenSoundsAreSilenceAndStopWhatPlayed) {
    if (!HavePulseAudio()) GTEST_SKIP() << "no pulseaudio here";
    StartServer();
    ASSERT_TRUE(Connects());
    const auto& good = *cues_.Slot(ClickSound);
    std::string truncated(good.begin(), good.begin() + 30);
    std::string pastEnd(good.begin(), good.end() - 100);
    std::string random(4096, '\0');
    std::mt19937 generator(7);
    for (char& c : random) c = static_cast<char>(generator());
    std::filesystem::create_directory(dir_.filePath("dir.wav").toStdString());

    const std::vector<SoundSource> broken{
        SoundSource::File(Write("empty.wav", "")),
        SoundSource::File(Write("truncated.wav", truncated)),
        SoundSource::File(Write("past-end.wav", pastEnd)),
        SoundSource::File(Write("random.wav", random)),
        SoundSource::File(dir_.filePath("dir.wav").toStdString()),
        SoundSource::File(dir_.filePath("missing.wav").toStdString()),
        SoundSource::BuiltIn(std::make_shared<const std::vector<uint8_t>>(100, 0x52)),
        SoundSource::BuiltIn(nullptr),
        SoundSource{},
    };
    PulseSoundBackend& backend = Backend();
    for (const SoundSource& sound : broken) {
        backend.Loop(Slot(TickSound));
        backend.Loop(sound);
        EXPECT_FALSE(backend.Streaming()) << sound.Path;  // the ticking stopped, nothing replaced it
        backend.Loop(Slot(TickSound));
        backend.PlayOnce(sound);
        EXPECT_FALSE(backend.Streaming()) << sound.Path;
    }
}

// Bytes this thread has read from files and pipes so far.
uint64_t BytesReadByThisThread() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// How many of this process's open files are the file at path.
int OpenDescriptorsOf(const std::string& path) {
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error) == path) ++count;
    }
    return count;
}

// A WAVE file of `bytes` in all: 24-bit stereo at 48 kHz of a quiet hum.
std::string WaveOfSize(uint64_t bytes) {
    const uint32_t data = static_cast<uint32_t>(bytes - 44) / 6 * 6;
    std::string w = test::WaveHeader(2, 48000, 24, data);
    w.reserve(w.size() + data);
    for (uint32_t i = 0; i < data; ++i) w += static_cast<char>(i % 6 == 5 ? (i / 6) % 3 : 0);
    return w;
}

TEST_F(PulseSoundBackendTest, AnAlarmFileIsReadAwayFromTheCallerAndLetGoWhenItStops) {
    if (!HavePulseAudio()) GTEST_SKIP() << "no pulseaudio here";
    StartServer();
    ASSERT_TRUE(Connects());
    PulseSoundBackend& backend = Backend();
    // Held in memory, and (the largest allowed) read as it plays.
    for (const uint64_t size : {uint64_t{3} << 20, MaxWaveFileBytes}) {
        const std::string path = Write("alarm.wav", WaveOfSize(size));
        backend.Loop(Slot(TickSound));
        const uint64_t before = BytesReadByThisThread();
        backend.Loop(SoundSource::File(path, cues_.Slot(ClickSound)));
        EXPECT_LT(BytesReadByThisThread() - before, 65536u)
            << "bytes the caller read of a " << size << "-byte file";
        EXPECT_TRUE(Settle([&] { return backend.Streaming(); })) << size;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        backend.Stop();
        // Nothing of the file is kept once it stops: not its samples, not the file.
        EXPECT_EQ(OpenDescriptorsOf(path), 0) << size;
        EXPECT_FALSE(backend.Streaming());
    }
}

TEST_F(PulseSoundBackendTest, AFileThatCannotBePlayedPlaysItsFallbackAndSaysWhy) {
    if (!HavePulseAudio()) GTEST_SKIP() << "no pulseaudio here";
    StartServer();
    ASSERT_TRUE(Connects());
    std::mutex mutex;
    std::vector<std::string> told;
    PulseSoundBackend& backend = Backend();
    backend.OnUnplayableFile([&](const std::string& path, const std::string& why) {
        std::lock_guard lock(mutex);
        told.push_back(std::filesystem::path(path).filename().string() + ": " + why);
    });
    std::string adpcm = WaveOfSize(1000);
    adpcm[20] = 2;
    const std::string broken = Write("adpcm.wav", adpcm);
    const std::string missing = dir_.filePath("missing.wav").toStdString();
    for (const std::string& path : {broken, missing}) {
        backend.Loop(SoundSource::File(path, cues_.Slot(ClickSound)));
        EXPECT_TRUE(Settle([&] { return backend.Streaming(); })) << path;
        backend.Stop();
    }
    std::lock_guard lock(mutex);
    // The missing file is no trouble: the built-in alarm is what is asked for then.
    EXPECT_EQ(told, std::vector<std::string>{"adpcm.wav: it is not PCM or float"});
}

TEST_F(PulseSoundBackendTest, AStreamedFileCutShortWhileItRingsGivesWayToItsFallback) {
    if (!HavePulseAudio()) GTEST_SKIP() << "no pulseaudio here";
    StartServer();
    ASSERT_TRUE(Connects());
    std::mutex mutex;
    std::vector<std::string> told;
    PulseSoundBackend& backend = Backend();
    backend.OnUnplayableFile([&](const std::string& path, const std::string& why) {
        std::lock_guard lock(mutex);
        told.push_back(std::filesystem::path(path).filename().string() + ": " + why);
    });
    // Large enough to be read as it plays.
    const std::string path = Write("alarm.wav", WaveOfSize(StreamedAboveBytes + (1 << 20)));
    backend.Loop(SoundSource::File(path, cues_.Slot(ClickSound)));
    ASSERT_TRUE(Settle([&] { return backend.Streaming(); }));
    std::filesystem::resize_file(path, 1000);
    ASSERT_TRUE(Settle([&] {
        std::lock_guard lock(mutex);
        return !told.empty();
    }));
    // Past what the server held of the file: the fallback loops on.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * PulseSoundBackend::BufferMs + 1000));
    EXPECT_TRUE(backend.Streaming());
    backend.Stop();
    std::lock_guard lock(mutex);
    EXPECT_EQ(told, std::vector<std::string>{"alarm.wav: it was cut short while it played"});
}

TEST_F(PulseSoundBackendTest, VolumeControlsSeeWhoPlaysAndWhatFor) {
    if (!HavePulseAudio()) GTEST_SKIP() << "no pulseaudio here";
    StartServer();
    ASSERT_TRUE(Connects());
    PulseSoundBackend& backend = Backend();
    const std::string listing = dir_.filePath("inputs.txt").toStdString();
    auto streamProperties = [&] {
        EXPECT_EQ(std::system(("pactl list sink-inputs >" + listing).c_str()), 0);
        std::ifstream in(listing);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        return all;
    };
    backend.Loop(Slot(TickSound));
    std::string seen;
    Settle([&] { return (seen = streamProperties()).find("media.role") != std::string::npos; });
    EXPECT_NE(seen.find("media.role = \"event\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("application.name = \"Test Clock\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("application.icon_name = \"test-clock-icon\""), std::string::npos) << seen;
    backend.Loop(SoundSource::BuiltIn(cues_.Slot(ClickSound), SoundRole::Alarm));
    Settle([&] { return (seen = streamProperties()).find("\"alarm\"") != std::string::npos; });
    EXPECT_NE(seen.find("media.role = \"alarm\""), std::string::npos) << seen;
}

}  // namespace
}  // namespace tokivu
