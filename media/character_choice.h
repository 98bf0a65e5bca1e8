#pragma once
#include <functional>
#include <string>

#include "media/picture_store.h"
#include "media/sound_cues.h"
#include "packs/pack_id.h"

namespace tokivu {

// Which character the clock shows: a pack chosen by id is read, its problems
// named once on standard error, and shown from the next scene change, which
// a running clock brings at once, as soon as that scene's pictures are decoded.
class CharacterChoice {
public:
    CharacterChoice(PictureStore& pictures, SoundCues& sounds);

    // Chooses the pack of that id, or the built-in character; returns what to
    // tell the user (the pack and its problems). Throws std::runtime_error
    // naming why when there is no such pack; the choice stays as it was.
    std::string Choose(const std::string& id);
    // The next character in the P key's order (built-in, then the packs by id).
    std::string ChooseNext();
    // The id chosen last; empty until one is.
    const std::string& Chosen() const { return chosen_; }

    // Called after each choice the user made, with its id (to keep it in the settings).
    void SetChosen(std::function<void(const std::string&)> chosen) { onChosen_ = std::move(chosen); }
    // How a running clock changes to its next scene, to show a choice at
    // once; until it is set (before the first scene), nothing is changed.
    void SetShowAtOnce(std::function<void()> nextScene) { showAtOnce_ = std::move(nextScene); }

private:
    PictureStore& pictures_;
    SoundCues& sounds_;
    SoundCues::CharacterSounds nextSounds_;  // read when chosen, heard from the scene change on
    std::string chosen_;
    std::function<void(const std::string&)> onChosen_;
    std::function<void()> showAtOnce_;
};

}  // namespace tokivu
