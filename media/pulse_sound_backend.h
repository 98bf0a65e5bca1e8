#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/pcm_format.h"
#include "media/background_wave_reader.h"
#include "media/pcm_cursor.h"
#include "media/sound_backend.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace tokivu {

// Plays through the PulseAudio client library (PipeWire's PulseAudio service
// serves it too), on the library's own thread. A stream holds seconds of a
// sound in the server, so a loop costs the server and this process a wake-up
// or so a second; each request opens a fresh stream, so what the server held
// of the sound before is dropped at once. The server is asked for only when
// there is a sound to play: without one a one-shot is silence, and a loop
// starts when a server answers. It knocks every second at the session's
// server socket, and tries a full connection every ten seconds for a server
// it cannot see (a network address, or one named in the client settings).
// Files are read on a thread of their own; a sound from a file starts when
// its headers are read, and a long one is read as it plays.
class PulseSoundBackend final : public SoundBackend {
public:
    // Who plays, as the desktop's volume controls show it.
    struct Identity {
        std::string Name;      // "PUVELIchan Clock"
        std::string IconName;  // an icon of the desktop's theme
    };

    explicit PulseSoundBackend(Identity identity = {});
    ~PulseSoundBackend() override;
    PulseSoundBackend(const PulseSoundBackend&) = delete;
    PulseSoundBackend& operator=(const PulseSoundBackend&) = delete;

    void PlayOnce(const SoundSource& sound) override;
    void Loop(const SoundSource& sound) override;
    void Stop() override;

    // Whether a server answers, and whether a stream is open: a sound plays,
    // or the server is still playing the last of a one-shot.
    bool Connected() const;
    bool Streaming() const;

    // How much of a sound the server holds ahead of what it plays.
    static constexpr int BufferMs = 2000;
    // Between looks for a server.
    static constexpr int RetryMs = 1000;
    // Looks that find no socket before a full attempt is made anyway.
    static constexpr int SkippedAttemptsAtMost = 10;
    // Where a system-wide server listens.
    static constexpr const char* SystemSocket = "/var/run/pulse/native";

private:
    struct Pcm {
        PcmFormat Format;
        PcmCursor::Samples Samples;
        SoundRole Role = SoundRole::Event;
    };
    struct CacheEntry {
        SoundImage Image;
        std::optional<Pcm> Sound;  // none: the image is not a sound we play
    };
    // What a file's request plays once the file is read.
    struct PendingFile {
        std::optional<Pcm> Fallback;
        bool Loop = false;
        SoundRole Role = SoundRole::Event;
    };

    // A built-in image, decoded once.
    std::optional<Pcm> Prepare(const SoundImage& image, SoundRole role);
    void Request(const SoundSource& sound, bool loop);
    // Replaces what plays; with the lock held.
    void Begin(std::optional<Pcm> sound, bool loop);
    // On the reader's thread.
    void OnFileRead(uint64_t ticket, const std::string& path, BackgroundWaveReader::Result result);

    // On the library's thread, or with its lock held.
    void Connect();
    // Plays the wanted sound on the connected server.
    void StartWanted();
    // After a failed attempt: a loop is tried again, a one-shot dropped.
    void GiveUpOrRetry();
    void OnContextState();
    // Timers are the main loop's, on its monotonic clock: a retry needs no context.
    void ScheduleRetry();
    void Retry();
    // Whether a full attempt is worth making now.
    bool ServerMayAnswer();
    // Whether something takes connections at this socket (or it cannot be told).
    static bool Listening(const std::string& path);
    void OpenStream();
    void CloseStream();
    static void EndStream(pa_stream* stream);
    void OnStreamState();
    void Feed();
    void ScheduleClose(uint64_t ms);
    // A file cut short while it plays gives way to its fallback.
    void PlayFallbackOfCutFile();
    void CancelTimer(pa_time_event*& event);

    const Identity identity_;
    const std::string localSocket_;
    int attemptsSkipped_ = 0;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    pa_time_event* close_ = nullptr;     // ends a one-shot's stream once the server has played it
    pa_time_event* fallBack_ = nullptr;  // replaces a file cut short, outside the stream's callback
    std::optional<Pcm> wanted_;          // the loop to start whenever a server answers, or a
    bool wantedLoops_ = false;           // one-shot waiting for the first answer
    std::optional<Pcm> playing_;         // the sound in the open stream
    PcmCursor cursor_;                   // where the open stream's writing is
    bool lost_ = false;                  // the server went away; said once
    uint64_t ticket_ = 0;                // counts requests: a file read for an older one is dropped
    PendingFile pendingFile_;            // for the request of that ticket
    std::optional<Pcm> fileFallback_;    // what plays should the file that plays be cut short
    std::string filePath_;               // and that file

    std::vector<CacheEntry> cache_;                 // the built-in sounds, decoded; the caller's thread only
    std::unique_ptr<BackgroundWaveReader> reader_;  // made at the first file; the caller's thread
};

}  // namespace tokivu
