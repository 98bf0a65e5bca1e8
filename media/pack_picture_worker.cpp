/*
 * One background thread is started by the first Want that leaves something undecoded. It walks
 * wanted_ in order and decodes each missing picture with the lock released. Take returns a kept
 * result, waits on changed_ for a wanted one, or decodes on the caller's thread. pack_, wanted_,
 * decoded_ and stopping_ change only under mutex_, and each change is followed by notify_all,
 * which wakes both the worker and any waiting Take. When nothing is left to decode, ready_ is
 * called once and the heap is trimmed, both outside the lock.
 */
#include "media/pack_picture_worker.h"

#include <malloc.h>

#include <algorithm>

#include "media/pack_picture.h"

namespace tokivu {

PackPictureWorker::~PackPictureWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PackPictureWorker::Want(std::shared_ptr<const Pack> pack, std::vector<std::string> names,
                             std::function<void()> ready) {
    std::function<void()> readyNow;
    {
        const std::lock_guard lock(mutex_);
        // Packs are compared by pointer, so any other Pack object drops every kept picture; with
        // the same pack, those still wanted stay.
        if (pack != pack_) decoded_.clear();
        pack_ = std::move(pack);
        wanted_ = pack_ ? std::move(names) : std::vector<std::string>{};
        std::erase_if(decoded_, [this](const auto& entry) {
            return std::find(wanted_.begin(), wanted_.end(), entry.first) == wanted_.end();
        });
        const bool allThere = std::all_of(wanted_.begin(), wanted_.end(), [this](const std::string& name) {
            return decoded_.contains(name);
        });
        if (allThere)
            readyNow = std::move(ready);
        else
            ready_ = std::move(ready);
        // When something is missing, ready is saved for the worker to call after its pass. The
        // thread is started once and runs until the destructor stops it.
        if (!allThere && !thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
    // Called after the lock is released, so the callback may call Want or Take itself.
    if (readyNow) readyNow();
}

PackPictureWorker::Decoded PackPictureWorker::Take(const std::shared_ptr<const Pack>& pack,
                                                   const std::string& name) {
    {
        std::unique_lock lock(mutex_);
        if (pack == pack_ && std::find(wanted_.begin(), wanted_.end(), name) != wanted_.end()) {
            // Wakes when the picture is kept or the pack has been replaced; in the second case it
            // falls through and decodes here.
            changed_.wait(lock, [&] { return decoded_.contains(name) || pack_ != pack; });
            // Kept while wanted: the slot shares its pixels.
            if (const auto found = decoded_.find(name); found != decoded_.end()) return found->second;
        }
    }
    return Decode(*pack, name);
}

PackPictureWorker::Decoded PackPictureWorker::Decode(const Pack& pack, const std::string& name) const {
    Decoded decoded;
    QImage picture = DecodePackPicture(pack, name, decoded.Problem);
    if (!picture.isNull()) decoded.Picture = finish_ ? finish_(std::move(picture)) : std::move(picture);
    return decoded;
}

void PackPictureWorker::Run() {
    std::unique_lock lock(mutex_);
    bool trimDue = false;
    for (;;) {
        const auto next = std::find_if(wanted_.begin(), wanted_.end(),
                                       [this](const std::string& name) { return !decoded_.contains(name); });
        if (next == wanted_.end()) {
            std::function<void()> ready = std::move(ready_);
            ready_ = {};
            if (trimDue || ready) {
                lock.unlock();
                // The decoders' scratch memory goes back to the system, not
                // to a heap that would keep it for the rest of the day.
                if (trimDue) malloc_trim(0);
                if (ready) ready();
                trimDue = false;
                lock.lock();
                continue;
            }
            // stopping_ is checked only after any ready callback and trim have run, so the
            // destructor waits for them.
            if (stopping_) return;
            changed_.wait(lock);
            continue;
        }
        if (stopping_) return;
        const std::shared_ptr<const Pack> pack = pack_;
        const std::string name = *next;
        lock.unlock();
        Decoded decoded = Decode(*pack, name);
        lock.lock();
        // Set even when the result is thrown away, since the decoder's scratch memory was used
        // either way.
        trimDue = true;
        // Still wanted, of the same pack: kept.
        if (pack == pack_ && std::find(wanted_.begin(), wanted_.end(), name) != wanted_.end())
            decoded_.emplace(name, std::move(decoded));
        changed_.notify_all();
    }
}

}  // namespace tokivu
