#pragma once
#include <memory>
#include <optional>

#include "media/sound_backend.h"

namespace tokivu {

// Stands in for the sound player until it is made - once the first frame is
// on the screen, so that connecting to the sound server does not delay it -
// and passes every request on from then. Of what was asked for meanwhile
// only a loop still wanted carries over: it starts on the player at once; a
// one-shot would be heard late, so it is not played.
class DeferredSoundBackend final : public SoundBackend {
public:
    void PlayOnce(const SoundSource& sound) override;
    void Loop(const SoundSource& sound) override;
    void Stop() override;

    // From now on `player` plays; files it cannot play are reported as this one's.
    void Attach(std::unique_ptr<SoundBackend> player);
    SoundBackend* Player() const { return player_.get(); }

private:
    std::unique_ptr<SoundBackend> player_;
    std::optional<SoundSource> loop_;  // the loop wanted before there is a player
};

}  // namespace tokivu
