#include "media/pulse_sound_backend.h"

#include <pulse/pulseaudio.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <variant>

#include "formats/wave_file.h"

namespace tokivu {
namespace {

// Only the built-in sounds come as images; a few entries hold them with room
// for a reload.
constexpr size_t CacheEntries = 4;

pa_sample_spec ToPulse(const PcmFormat& format) {
    pa_sample_spec samples{};
    switch (format.Type) {
    case SampleType::UInt8: samples.format = PA_SAMPLE_U8; break;
    case SampleType::Int16: samples.format = PA_SAMPLE_S16LE; break;
    case SampleType::Int24: samples.format = PA_SAMPLE_S24LE; break;
    case SampleType::Int32: samples.format = PA_SAMPLE_S32LE; break;
    case SampleType::Float32: samples.format = PA_SAMPLE_FLOAT32LE; break;
    }
    samples.rate = format.SampleRate;
    samples.channels = static_cast<uint8_t>(format.Channels);
    return samples;
}

// The speakers of WAVE_FORMAT_EXTENSIBLE's channel mask, bit by bit.
constexpr pa_channel_position_t SpeakerOfMaskBit[] = {
    PA_CHANNEL_POSITION_FRONT_LEFT,
    PA_CHANNEL_POSITION_FRONT_RIGHT,
    PA_CHANNEL_POSITION_FRONT_CENTER,
    PA_CHANNEL_POSITION_LFE,
    PA_CHANNEL_POSITION_REAR_LEFT,
    PA_CHANNEL_POSITION_REAR_RIGHT,
    PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER,
    PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
    PA_CHANNEL_POSITION_REAR_CENTER,
    PA_CHANNEL_POSITION_SIDE_LEFT,
    PA_CHANNEL_POSITION_SIDE_RIGHT,
    PA_CHANNEL_POSITION_TOP_CENTER,
    PA_CHANNEL_POSITION_TOP_FRONT_LEFT,
    PA_CHANNEL_POSITION_TOP_FRONT_CENTER,
    PA_CHANNEL_POSITION_TOP_FRONT_RIGHT,
    PA_CHANNEL_POSITION_TOP_REAR_LEFT,
    PA_CHANNEL_POSITION_TOP_REAR_CENTER,
    PA_CHANNEL_POSITION_TOP_REAR_RIGHT,
};

// The file's own speakers when its mask names them all, otherwise the order
// WAVE files use for that many channels. One channel is heard from every
// speaker at full level, whatever speaker it names.
pa_channel_map ChannelMapOf(const PcmFormat& format) {
    pa_channel_map map;
    pa_channel_map_init_extend(&map, static_cast<unsigned>(format.Channels), PA_CHANNEL_MAP_WAVEEX);
    if (format.Channels == 1 || format.ChannelMask == 0 ||
        format.ChannelMask >> std::size(SpeakerOfMaskBit) != 0)
        return map;
    unsigned channel = 0;
    for (unsigned bit = 0; bit < std::size(SpeakerOfMaskBit) && channel < map.channels; ++bit)
        if (format.ChannelMask & (1u << bit)) map.map[channel++] = SpeakerOfMaskBit[bit];
    return map;
}

const char* RoleName(SoundRole role) { return role == SoundRole::Alarm ? "alarm" : "event"; }

// Holds the library's lock for a scope: every call into the context or the
// stream from outside the library's thread needs it.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) {
        if (loop_) pa_threaded_mainloop_lock(loop_);
    }
    ~Locked() {
        if (loop_) pa_threaded_mainloop_unlock(loop_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// Where a server of the session listens unless told otherwise; empty when
// it is told (PULSE_SERVER) or the folder is unknown.
std::string LocalSocketPath() {
    if (std::getenv("PULSE_SERVER")) return {};
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH")) return std::string(runtime) + "/native";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) return std::string(runtime) + "/pulse/native";
    return {};
}

}  // namespace

PulseSoundBackend::PulseSoundBackend(Identity identity)
    : identity_(std::move(identity)), localSocket_(LocalSocketPath()) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return;
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    Locked lock(loop_);
    Connect();
}

PulseSoundBackend::~PulseSoundBackend() {
    reader_.reset();  // its last result may still come in, and needs the loop
    if (!loop_) return;
    {
        Locked lock(loop_);
        wanted_.reset();
        CloseStream();
        CancelTimer(retry_);
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseSoundBackend::PlayOnce(const SoundSource& sound) { Request(sound, false); }

void PulseSoundBackend::Loop(const SoundSource& sound) { Request(sound, true); }

void PulseSoundBackend::Stop() { Request({}, false); }

bool PulseSoundBackend::Connected() const {
    Locked lock(loop_);
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseSoundBackend::Streaming() const {
    Locked lock(loop_);
    return stream_ != nullptr;
}

std::optional<PulseSoundBackend::Pcm> PulseSoundBackend::Prepare(const SoundImage& image, SoundRole role) {
    if (!image) return std::nullopt;
    auto entry =
        std::find_if(cache_.begin(), cache_.end(), [&](const CacheEntry& e) { return e.Image == image; });
    if (entry == cache_.end()) {
        if (cache_.size() == CacheEntries) cache_.erase(cache_.begin());
        CacheEntry fresh{image, std::nullopt};
        WaveResult wave = ParseWave(*image);
        if (auto* parsed = std::get_if<WaveFile>(&wave))
            fresh.Sound =
                Pcm{parsed->Format, std::make_shared<const PcmInMemory>(std::move(parsed->Samples))};
        cache_.push_back(std::move(fresh));
        entry = cache_.end() - 1;
    }
    std::optional<Pcm> sound = entry->Sound;
    if (sound) sound->Role = role;
    return sound;
}

void PulseSoundBackend::Request(const SoundSource& sound, bool loop) {
    if (!loop_) return;
    if (sound.Path.empty()) {
        std::optional<Pcm> pcm = Prepare(sound.Image, sound.Role);
        Locked lock(loop_);
        ++ticket_;
        Begin(std::move(pcm), loop);
        return;
    }
    // The file is read anew each time (the user may have replaced it), away
    // from the caller: what played stops now, the file's sound starts when
    // it is read.
    std::optional<Pcm> fallback = Prepare(sound.Fallback, sound.Role);
    uint64_t ticket;
    {
        Locked lock(loop_);
        ticket = ++ticket_;
        Begin(std::nullopt, false);
        pendingFile_ = PendingFile{std::move(fallback), loop, sound.Role};
    }
    if (!reader_)
        reader_ = std::make_unique<BackgroundWaveReader>(
            [this](uint64_t t, const std::string& path, BackgroundWaveReader::Result result) {
                OnFileRead(t, path, std::move(result));
            });
    reader_->Read(sound.Path, ticket, sound.Open);
}

void PulseSoundBackend::OnFileRead(uint64_t ticket, const std::string& path,
                                   BackgroundWaveReader::Result result) {
    const WaveError* error = std::get_if<WaveError>(&result);
    {
        Locked lock(loop_);
        if (ticket != ticket_) return;  // another request came meanwhile
        PendingFile pending = std::exchange(pendingFile_, {});
        if (error) {
            Begin(std::move(pending.Fallback), pending.Loop);
        } else {
            WaveSound& sound = std::get<WaveSound>(result);
            Begin(Pcm{sound.Format, std::move(sound.Samples), pending.Role}, pending.Loop);
            fileFallback_ = std::move(pending.Fallback);
            filePath_ = path;
        }
    }
    // No file is no trouble: the fallback is what was asked for then.
    if (!error || *error == WaveError::NotAFile) return;
    qWarning("Sound %s not played: %s", path.c_str(), Describe(*error));
    ReportUnplayable(path, Describe(*error));
}

void PulseSoundBackend::Begin(std::optional<Pcm> sound, bool loop) {
    CloseStream();
    fileFallback_.reset();
    wanted_ = std::move(sound);
    wantedLoops_ = loop;
    if (!wanted_) return;
    // Nobody is asked while there is nothing to play: a sound asks now, and
    // plays as soon as the server answers.
    if (!context_) {
        Connect();
        return;
    }
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) StartWanted();
}

void PulseSoundBackend::StartWanted() {
    playing_ = wanted_;
    cursor_ = PcmCursor(playing_->Samples, wantedLoops_);
    // A one-shot plays once, on this connection or not at all.
    if (!wantedLoops_) wanted_.reset();
    OpenStream();
}

void PulseSoundBackend::Connect() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    pa_proplist* about = pa_proplist_new();
    if (!identity_.IconName.empty())
        pa_proplist_sets(about, PA_PROP_APPLICATION_ICON_NAME, identity_.IconName.c_str());
    context_ =
        pa_context_new_with_proplist(api, identity_.Name.empty() ? "tokivu" : identity_.Name.c_str(), about);
    pa_proplist_free(about);
    if (!context_) return;  // out of memory: silence for good
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<PulseSoundBackend*>(self)->OnContextState(); },
        this);
    // Never start a server of our own: the session's server is the one to play on.
    // A server that cannot be reached may fail the context within this call,
    // and the state handler then has already let it go.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && context_) {
        GiveUpOrRetry();
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void PulseSoundBackend::OnContextState() {
    switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
        if (lost_) qInfo("Sound server back");
        lost_ = false;
        if (wanted_) StartWanted();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Said once, not at every attempt: the clock goes on silently meanwhile.
        if (!lost_ && pa_context_errno(context_) != PA_ERR_CONNECTIONREFUSED)
            qInfo("Sound server lost: %s; trying again every %d ms while a sound is to loop",
                  pa_strerror(pa_context_errno(context_)), RetryMs);
        lost_ = true;
        CloseStream();
        GiveUpOrRetry();
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_unref(context_);
        context_ = nullptr;
        break;
    default: break;
    }
}

void PulseSoundBackend::GiveUpOrRetry() {
    if (wanted_ && !wantedLoops_) wanted_.reset();  // a late click or end of a sound is worse than none
    if (wanted_) ScheduleRetry();
}

void PulseSoundBackend::ScheduleRetry() {
    if (retry_) return;
    // A wall-clock time, which the main loop turns into its own monotonic
    // one at once: a later change of the clock does not move the retry.
    timeval at;
    pa_timeval_add(pa_gettimeofday(&at), RetryMs * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    retry_ = api->time_new(
        api, &at,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<PulseSoundBackend*>(self)->Retry();
        },
        this);
}

bool PulseSoundBackend::ServerMayAnswer() {
    // An attempt reads the client's settings and sets up its memory: worth
    // it only when a socket is there, or now and then for a server that
    // listens where this cannot see.
    if (++attemptsSkipped_ >= SkippedAttemptsAtMost || localSocket_.empty()) {
        attemptsSkipped_ = 0;
        return true;
    }
    for (const std::string& path : {localSocket_, std::string(SystemSocket)})
        if (Listening(path)) {
            attemptsSkipped_ = 0;
            return true;
        }
    return false;
}

bool PulseSoundBackend::Listening(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return true;  // cannot tell: try
    path.copy(address.sun_path, path.size());
    // A server that went away may leave its socket behind: only a connection tells.
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) return true;
    const bool refused = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 &&
                         (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR || errno == EACCES);
    close(probe);
    return !refused;
}

void PulseSoundBackend::Retry() {
    CancelTimer(retry_);
    if (!wanted_) return;  // stopped meanwhile
    if (!context_) {
        if (ServerMayAnswer()) {
            Connect();
        } else {
            ScheduleRetry();
        }
    } else if (pa_context_get_state(context_) == PA_CONTEXT_READY && !stream_) {
        // The server refused or ended the stream, not the connection.
        StartWanted();
    }
}

void PulseSoundBackend::OpenStream() {
    const pa_sample_spec samples = ToPulse(playing_->Format);
    if (!pa_sample_spec_valid(&samples)) return;
    const pa_channel_map speakers = ChannelMapOf(playing_->Format);
    // The volume controls list the stream under the program's name and icon,
    // and may treat an alarm apart from other sounds.
    pa_proplist* about = pa_proplist_new();
    if (!identity_.Name.empty()) pa_proplist_sets(about, PA_PROP_APPLICATION_NAME, identity_.Name.c_str());
    if (!identity_.IconName.empty())
        pa_proplist_sets(about, PA_PROP_APPLICATION_ICON_NAME, identity_.IconName.c_str());
    pa_proplist_sets(about, PA_PROP_MEDIA_ROLE, RoleName(playing_->Role));
    stream_ = pa_stream_new_with_proplist(
        context_, playing_->Role == SoundRole::Alarm ? "Alarm" : "Clock sounds", &samples, &speakers, about);
    pa_proplist_free(about);
    if (!stream_) return;
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<PulseSoundBackend*>(self)->OnStreamState(); },
        this);
    pa_stream_set_write_callback(
        stream_, [](pa_stream*, size_t, void* self) { static_cast<PulseSoundBackend*>(self)->Feed(); }, this);
    // A long buffer: the server asks for more rarely, and mixes in large
    // blocks. The rest is the server's choice, as for any player.
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(BufferMs * PA_USEC_PER_MSEC, &samples));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
        CloseStream();
}

void PulseSoundBackend::CloseStream() {
    CancelTimer(close_);
    CancelTimer(fallBack_);
    // The samples go with the stream: a stopped alarm keeps no memory.
    playing_.reset();
    cursor_ = PcmCursor();
    pa_stream* stream = std::exchange(stream_, nullptr);
    if (!stream) return;
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        // Not yet known to the server by a channel, so not yet to be ended:
        // the stream ends itself as soon as it is, and drops its last reference.
        pa_stream_set_state_callback(
            stream, [](pa_stream* s, void*) { EndStream(s); }, nullptr);
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    // The server drops what it holds of the stream at once.
    if (pa_stream_get_state(stream) == PA_STREAM_READY) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void PulseSoundBackend::EndStream(pa_stream* stream) {
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY: pa_stream_disconnect(stream); break;  // comes back here as terminated
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        break;
    default: break;
    }
}

void PulseSoundBackend::OnStreamState() {
    switch (pa_stream_get_state(stream_)) {
    case PA_STREAM_READY: Feed(); break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        CloseStream();
        // A loop comes back on the next attempt, should the server take it then.
        if (wanted_) ScheduleRetry();
        break;
    default: break;
    }
}

void PulseSoundBackend::Feed() {
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY || cursor_.Finished()) return;
    const size_t frame = playing_->Format.BytesPerFrame();
    size_t wanted = pa_stream_writable_size(stream_);
    if (wanted == static_cast<size_t>(-1)) return;
    wanted -= wanted % frame;
    bool wrote = false;
    while (wanted > 0 && !cursor_.Finished()) {
        // Written straight into the library's shared memory, in whole frames.
        void* buffer = nullptr;
        size_t size = wanted;
        if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer) break;
        size = std::min(size, wanted);
        size -= size % frame;
        const size_t filled = size ? cursor_.Fill(static_cast<uint8_t*>(buffer), size) : 0;
        if (filled == 0) {
            pa_stream_cancel_write(stream_);
            break;
        }
        pa_stream_write(stream_, buffer, filled, nullptr, 0, PA_SEEK_RELATIVE);
        wanted -= filled;
        wrote = true;
    }
    if (cursor_.Failed() && fileFallback_) {
        // The stream is not replaced from within its own callback.
        if (!fallBack_)
            fallBack_ = pa_context_rttime_new(
                context_, pa_rtclock_now(),
                [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                    static_cast<PulseSoundBackend*>(self)->PlayFallbackOfCutFile();
                },
                this);
        return;
    }
    if (cursor_.Finished() && wrote) {
        // A one-shot shorter than the server's pre-buffer starts anyway.
        pa_operation* start = pa_stream_trigger(stream_, nullptr, nullptr);
        if (start) pa_operation_unref(start);
        // Closing the stream would drop what the server still holds of it: at
        // most its buffer, and the output's own latency, which is no longer.
        ScheduleClose(2 * BufferMs + 500);
    }
}

void PulseSoundBackend::ScheduleClose(uint64_t ms) {
    CancelTimer(close_);
    close_ = pa_context_rttime_new(
        context_, pa_rtclock_now() + ms * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<PulseSoundBackend*>(self)->CloseStream();
        },
        this);
}

void PulseSoundBackend::PlayFallbackOfCutFile() {
    CancelTimer(fallBack_);
    const std::string path = filePath_;
    // A ringing alarm goes on ringing, as it would for a file broken from the start.
    Begin(std::exchange(fileFallback_, std::nullopt), wantedLoops_);
    constexpr const char* why = "it was cut short while it played";
    qWarning("Sound %s not played on: %s", path.c_str(), why);
    ReportUnplayable(path, why);
}

void PulseSoundBackend::CancelTimer(pa_time_event*& event) {
    if (!event) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    api->time_free(event);
    event = nullptr;
}

}  // namespace tokivu
