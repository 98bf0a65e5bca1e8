#include "media/qt_sound_backend.h"

#include <QAudioSink>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <utility>

#include "media/looping_audio_device.h"
#include "media/pcm_convert.h"

namespace tokivu {
namespace {

// Only the built-in sounds come as images; a few entries hold them with room
// for a reload.
constexpr size_t CacheEntries = 4;

QAudioFormat ToQt(const PcmFormat& pcm) {
    QAudioFormat format;
    format.setChannelCount(pcm.Channels);
    format.setSampleRate(static_cast<int>(pcm.SampleRate));
    switch (pcm.Type) {
    case SampleType::UInt8: format.setSampleFormat(QAudioFormat::UInt8); break;
    case SampleType::Int16: format.setSampleFormat(QAudioFormat::Int16); break;
    case SampleType::Int32: format.setSampleFormat(QAudioFormat::Int32); break;
    case SampleType::Float: format.setSampleFormat(QAudioFormat::Float); break;
    }
    return format;
}

std::optional<PcmFormat> FromQt(const QAudioFormat& format) {
    if (format.channelCount() <= 0 || format.channelCount() > 32 || format.sampleRate() <= 0)
        return std::nullopt;
    PcmFormat pcm{static_cast<uint16_t>(format.channelCount()), static_cast<uint32_t>(format.sampleRate()),
                  SampleType::UInt8};
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8: pcm.Type = SampleType::UInt8; break;
    case QAudioFormat::Int16: pcm.Type = SampleType::Int16; break;
    case QAudioFormat::Int32: pcm.Type = SampleType::Int32; break;
    case QAudioFormat::Float: pcm.Type = SampleType::Float; break;
    default: return std::nullopt;
    }
    return pcm;
}

QByteArray ToBytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QtSoundBackend::QtSoundBackend(QObject* parent) : QObject(parent) {}

QtSoundBackend::~QtSoundBackend() {
    ++request_;
    Release();
}

void QtSoundBackend::PlaySound(const SoundSource& sound, uint32_t flags) {
    const uint64_t request = ++request_;

    const bool fromMemory = (flags & SoundMemory) != 0;
    if (fromMemory ? !sound.Image : sound.Path.empty()) {  // the stop request
        Release();
        return;
    }

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        Release();
        return;
    }

    std::optional<Prepared> prepared;
    if (fromMemory) {
        prepared = PrepareImage(sound.Image, device);
    } else {
        // The file is read anew each time: the user may have replaced it.
        WaveResult wave = ReadWaveFile(sound.Path);
        if (auto* error = std::get_if<WaveError>(&wave)) {
            qWarning("Sound %s not played: %s", sound.Path.c_str(), Describe(*error));
            Release();
            return;
        }
        prepared = Prepare(std::get<WaveFile>(wave), device);
    }
    if (!prepared) {
        Release();
        return;
    }

    // A loop never ends, so it cannot be waited for.
    const bool loop = (flags & SoundLoop) != 0;
    if (!Continue(device, *prepared, loop)) {
        Release();
        Start(device, *prepared, loop);
    }
    if (!(flags & SoundAsync) && !loop && request == request_) WaitForEnd();
}

bool QtSoundBackend::Continue(const QAudioDevice& device, const Prepared& sound, bool loop) {
    // A new stream would drop what the server still holds of the sound before
    // it: a click cut after 100 ms would never be heard. In the same format the
    // open stream simply goes on with the new sound.
    if (!sink_ || sink_->error() != QAudio::NoError || sink_->format() != sound.Format ||
        device.id() != deviceId_)
        return false;
    // An idle sink has run dry (a one-shot's end): a fresh one starts sooner.
    if (sink_->state() != QAudio::ActiveState || ending_) return false;
    disconnect(sink_, nullptr, this, nullptr);
    source_->Replace(sound.Pcm, loop);
    ending_ = false;
    Watch();
    return true;
}

std::optional<QtSoundBackend::Prepared> QtSoundBackend::PrepareImage(const SoundImage& image,
                                                                     const QAudioDevice& device) {
    auto entry =
        std::find_if(cache_.begin(), cache_.end(), [&](const CacheEntry& e) { return e.Image == image; });
    if (entry == cache_.end()) {
        if (cache_.size() == CacheEntries) cache_.erase(cache_.begin());
        WaveResult wave = ParseWave(*image);
        CacheEntry fresh{image, std::nullopt, std::nullopt};
        if (auto* parsed = std::get_if<WaveFile>(&wave)) fresh.Wave = std::move(*parsed);
        cache_.push_back(std::move(fresh));
        entry = cache_.end() - 1;
    }
    if (!entry->Wave) return std::nullopt;
    // Converted once per image, again only if the output device changes to one
    // that cannot take the earlier conversion.
    if (!entry->Sound || !device.isFormatSupported(entry->Sound->Format))
        entry->Sound = Prepare(*entry->Wave, device);
    return entry->Sound;
}

std::optional<QtSoundBackend::Prepared> QtSoundBackend::Prepare(const WaveFile& wave,
                                                                const QAudioDevice& device) {
    const QAudioFormat own = ToQt(wave.Format);
    if (device.isFormatSupported(own)) return Prepared{own, ToBytes(wave.Samples)};

    const QAudioFormat preferred = device.preferredFormat();
    const std::optional<PcmFormat> target = FromQt(preferred);
    if (!target) return std::nullopt;
    std::optional<std::vector<uint8_t>> pcm = ConvertPcm(wave, *target, MaxConvertedBytes);
    if (!pcm) return std::nullopt;
    return Prepared{preferred, ToBytes(*pcm)};
}

void QtSoundBackend::Start(const QAudioDevice& device, const Prepared& sound, bool loop) {
    // The sink's own buffer size is kept: a smaller one gave silence. No
    // parent: a stopped sink is left to the event loop to delete.
    auto* sink = new QAudioSink(device, sound.Format);
    auto* source = new LoopingAudioDevice(sound.Pcm, loop, sink);
    source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    sink_ = sink;
    source_ = source;
    deviceId_ = device.id();
    ending_ = false;
    Watch();
    sink->start(source);
    if (sink_ == sink && sink->state() == QAudio::StoppedState) Release();
}

void QtSoundBackend::Watch() {
    const uint64_t request = request_;
    // The sink reports the end of a sound from the sound server's thread; the
    // context object makes that a queued call on this thread.
    connect(sink_, &QAudioSink::stateChanged, this,
            [this, request](QAudio::State state) { OnStateChanged(request, state); });
}

void QtSoundBackend::OnStateChanged(uint64_t request, QAudio::State state) {
    if (request != request_ || !sink_) return;
    if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        // The server went away or refused the stream: silence, until the next request.
        Release();
    } else if (state == QAudio::IdleState && source_->atEnd() && !ending_) {
        // The sink turns idle when it has taken the last sample, with its buffer
        // still to play: closing it now would cut the sound's end. An idle sink
        // is silent, so it is kept generously long.
        ending_ = true;
        const qint64 bufferedMs = sink_->format().durationForBytes(sink_->bufferSize()) / 1000;
        QTimer::singleShot(bufferedMs + EndMarginMs, this, [this, request] {
            if (request == request_) Release();
        });
    }
}

void QtSoundBackend::WaitForEnd() {
    if (!sink_) return;
    const uint64_t request = request_;
    const QAudioFormat format = sink_->format();
    const qint64 lengthMs = format.durationForBytes(source_->bytesAvailable() + sink_->bufferSize()) / 1000;
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (request != request_ || !sink_) wait.quit();
    });
    poll.start(10);
    // A server that stops reporting cannot hold the caller much past the sound's end.
    QTimer::singleShot(lengthMs + EndMarginMs + 2000, &wait, &QEventLoop::quit);
    wait.exec();
    if (request == request_) Release();
}

void QtSoundBackend::Release() {
    QAudioSink* sink = std::exchange(sink_, nullptr);
    source_ = nullptr;
    if (!sink) return;
    disconnect(sink, nullptr, this, nullptr);
    // Stopping is immediate. Deleting is not done here: Qt's PulseAudio sink
    // runs the event loop in its destructor, and the caller (the window being
    // destroyed, or the sink's own signal) must not see timers fire inside a
    // sound request.
    sink->stop();
    sink->deleteLater();
}

}  // namespace tokivu
