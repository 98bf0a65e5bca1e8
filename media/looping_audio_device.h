#pragma once
#include <QByteArray>
#include <QIODevice>
#include <mutex>

namespace tokivu {

// Serves a sound's PCM bytes to an audio sink: once, or endlessly with the
// end joined straight to the start, in whatever chunk sizes are asked for.
class LoopingAudioDevice final : public QIODevice {
public:
    LoopingAudioDevice(QByteArray pcm, bool loop, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    // A one-shot's remaining bytes; a loop always has a whole pass ahead. The
    // sink uses this to start a sound shorter than its pre-buffer.
    qint64 bytesAvailable() const override;
    bool atEnd() const override { return bytesAvailable() == 0; }

    bool Looping() const;
    // Serves another sound from its start on the next read. The sink keeps
    // playing what it has already taken, so one sound follows the other in the
    // same stream, with no gap and nothing of the first one lost to latency.
    void Replace(QByteArray pcm, bool loop);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // The sink may ask whether the sound is over from its own thread.
    mutable std::mutex mutex_;
    QByteArray pcm_;
    bool loop_;
    qint64 position_ = 0;
};

}  // namespace tokivu
