#pragma once
#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/sound_backend.h"
#include "media/wave_file.h"

class QAudioSink;

namespace tokivu {

class LoopingAudioDevice;

// Plays requests through a fresh QAudioSink each, on the default output.
// Without a sound server or an output device every request is silence; a
// request never waits for the server beyond what opening a stream takes.
class QtSoundBackend final : public QObject, public SoundBackend {
public:
    explicit QtSoundBackend(QObject* parent = nullptr);
    ~QtSoundBackend() override;

    void PlaySound(const SoundSource& sound, uint32_t flags) override;

    // Whether a sink is open: a sound is playing, or finishing its last samples.
    bool Playing() const { return sink_ != nullptr; }

    // A sound converted for a device that cannot take it as it is.
    static constexpr uint64_t MaxConvertedBytes = 256ull << 20;
    // How long a finished one-shot's sink is kept past its buffer's length: the
    // server's own latency comes on top, and is not known here.
    static constexpr int EndMarginMs = 1000;

private:
    struct Prepared {
        QAudioFormat Format;
        QByteArray Pcm;
    };
    struct CacheEntry {
        SoundImage Image;
        std::optional<WaveFile> Wave;  // none: the image is not a sound we play
        std::optional<Prepared> Sound;
    };

    std::optional<Prepared> PrepareImage(const SoundImage& image, const QAudioDevice& device);
    static std::optional<Prepared> Prepare(const WaveFile& wave, const QAudioDevice& device);
    void Start(const QAudioDevice& device, const Prepared& sound, bool loop);
    bool Continue(const QAudioDevice& device, const Prepared& sound, bool loop);
    void Watch();
    void WaitForEnd();
    void OnStateChanged(uint64_t request, QAudio::State state);
    void Release();

    std::vector<CacheEntry> cache_;  // the built-in sounds, as played on the last device
    QAudioSink* sink_ = nullptr;
    LoopingAudioDevice* source_ = nullptr;
    QByteArray deviceId_;
    uint64_t request_ = 0;
    bool ending_ = false;  // the one-shot has handed its last sample to the sink
};

}  // namespace tokivu
