/*
 * One worker thread, started by the first Read, takes the newest pending Job from next_ under
 * mutex_, works on it with the lock released, and reports through done_ on that thread. The
 * destructor sets quit_, drops any pending job and joins the thread.
 */
#include "media/background_wave_reader.h"

namespace tokivu {

BackgroundWaveReader::~BackgroundWaveReader() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // A read under way still finishes, and its done_ call runs, before the join returns.
        next_.reset();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWaveReader::Read(std::string path, uint64_t ticket, std::function<UniqueFd()> open) {
    {
        std::lock_guard lock(mutex_);
        // Replaces any job the thread has not yet taken.
        next_ = Job{std::move(path), ticket, std::move(open)};
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void BackgroundWaveReader::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate covers spurious wakeups and a notify sent before the thread began waiting.
        wake_.wait(lock, [this] { return quit_ || next_; });
        if (quit_) return;
        const Job job = std::move(*next_);
        next_.reset();
        // Unlocked while reading and calling done_, so Read can queue a newer job meanwhile.
        lock.unlock();
        done_(job.Ticket, job.Path, job.Open ? ReadWaveFile(job.Open()) : ReadWaveFile(job.Path));
        lock.lock();
    }
}

}  // namespace tokivu
