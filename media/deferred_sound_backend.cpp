/*
 * Forwards each request to the attached player. While there is none, only the wanted loop is kept
 * in loop_, and Attach starts it on the player and then clears it.
 */
#include "media/deferred_sound_backend.h"

#include <utility>

namespace tokivu {

void DeferredSoundBackend::PlayOnce(const SoundSource& sound) {
    if (player_) {
        player_->PlayOnce(sound);
        return;
    }
    loop_.reset();  // it would have replaced the loop
}

void DeferredSoundBackend::Loop(const SoundSource& sound) {
    if (player_)
        player_->Loop(sound);
    else
        loop_ = sound;
}

void DeferredSoundBackend::Stop() {
    if (player_)
        player_->Stop();
    else
        loop_.reset();
}

void DeferredSoundBackend::Attach(std::unique_ptr<SoundBackend> player) {
    player_ = std::move(player);
    // Attaching null returns before the reset, so a pending loop is kept for a later Attach.
    if (!player_) return;
    player_->OnUnplayableFile(
        [this](const std::string& path, const std::string& why) { ReportUnplayable(path, why); });
    if (loop_) player_->Loop(*loop_);
    loop_.reset();
}

}  // namespace tokivu
