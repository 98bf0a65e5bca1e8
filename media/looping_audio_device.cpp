/*
 * Every member that reads or changes the bytes, the loop flag or the position holds mutex_,
 * because the sink may call in from its own thread while Replace swaps the sound.
 */
#include "media/looping_audio_device.h"

#include <algorithm>
#include <cstring>

namespace tokivu {

LoopingAudioDevice::LoopingAudioDevice(QByteArray pcm, bool loop, QObject* parent)
    : QIODevice(parent), pcm_(std::move(pcm)), loop_(loop) {}

bool LoopingAudioDevice::Looping() const {
    const std::lock_guard lock(mutex_);
    return loop_;
}

void LoopingAudioDevice::Replace(QByteArray pcm, bool loop) {
    const std::lock_guard lock(mutex_);
    pcm_ = std::move(pcm);
    loop_ = loop;
    position_ = 0;
}

qint64 LoopingAudioDevice::bytesAvailable() const {
    if (!isOpen()) return 0;
    const std::lock_guard lock(mutex_);
    // A loop reports a full pass however far it has read, so atEnd stays false for as long as it
    // loops.
    const qint64 ahead = loop_ ? pcm_.size() : pcm_.size() - position_;
    return ahead + QIODevice::bytesAvailable();
}

qint64 LoopingAudioDevice::readData(char* data, qint64 maxSize) {
    const std::lock_guard lock(mutex_);
    const qint64 size = pcm_.size();
    // Without this guard, empty PCM in a loop would wrap at position zero forever while copying
    // nothing.
    if (size == 0 || maxSize <= 0) return 0;
    qint64 position = position_;
    qint64 served = 0;
    while (served < maxSize) {
        if (position == size) {
            if (!loop_) break;
            position = 0;
        }
        // Example: size 100, position 90, maxSize 25, looping: 10 bytes to the end, a wrap, then
        // 15 from the start, and position_ ends at 15.
        const qint64 n = std::min(maxSize - served, size - position);
        std::memcpy(data + served, pcm_.constData() + position, static_cast<size_t>(n));
        served += n;
        position += n;
    }
    position_ = position;
    return served;
}

}  // namespace tokivu
