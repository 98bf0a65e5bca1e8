#include "media/looping_audio_device.h"

#include <algorithm>
#include <cstring>

namespace tokivu {

LoopingAudioDevice::LoopingAudioDevice(QByteArray pcm, bool loop, QObject* parent)
    : QIODevice(parent), pcm_(std::move(pcm)), loop_(loop) {}

qint64 LoopingAudioDevice::bytesAvailable() const {
    if (!isOpen()) return 0;
    const qint64 ahead = loop_ ? pcm_.size() : pcm_.size() - position_;
    return ahead + QIODevice::bytesAvailable();
}

qint64 LoopingAudioDevice::readData(char* data, qint64 maxSize) {
    const qint64 size = pcm_.size();
    if (size == 0 || maxSize <= 0) return 0;
    qint64 position = position_;
    qint64 served = 0;
    while (served < maxSize) {
        if (position == size) {
            if (!loop_) break;
            position = 0;
        }
        const qint64 n = std::min(maxSize - served, size - position);
        std::memcpy(data + served, pcm_.constData() + position, static_cast<size_t>(n));
        served += n;
        position += n;
    }
    position_ = position;
    return served;
}

}  // namespace tokivu
