#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "formats/wave_file.h"

namespace tokivu {

// Opens and reads WAVE files on a thread of its own, so that a large or slow
// file never holds up the caller: the clock goes on ticking meanwhile. Only
// the latest request counts: one not yet begun is replaced by the next.
class BackgroundWaveReader {
public:
    using Result = std::variant<WaveSound, WaveError>;
    // Called on the reader's thread with the request's ticket.
    using Done = std::function<void(uint64_t ticket, const std::string& path, Result result)>;

    explicit BackgroundWaveReader(Done done) : done_(std::move(done)) {}
    // Waits for a read under way; a request not yet begun is dropped.
    ~BackgroundWaveReader();
    BackgroundWaveReader(const BackgroundWaveReader&) = delete;
    BackgroundWaveReader& operator=(const BackgroundWaveReader&) = delete;

    // With an opener, the file is opened by it and path only names it.
    void Read(std::string path, uint64_t ticket, std::function<UniqueFd()> open = nullptr);

private:
    struct Job {
        std::string Path;
        uint64_t Ticket;
        std::function<UniqueFd()> Open;
    };
    void Run();

    Done done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;
    bool quit_ = false;
    std::thread thread_;  // started at the first request
};

}  // namespace tokivu
