/*
 * Turns a pack id into the clock's character. The pack is looked up in the pack folders, its
 * problems are printed and added to the message for the user, and its sounds are read ahead of
 * time. The picture store is then asked to switch. SoundCues receives those sounds only when the
 * store reports the character change, so pictures and sounds change together.
 */
#include "media/character_choice.h"

#include <cstdio>
#include <stdexcept>

#include "packs/pack_choice.h"
#include "packs/pack_folders.h"

namespace tokivu {

CharacterChoice::CharacterChoice(PictureStore& pictures, SoundCues& sounds)
    : pictures_(pictures), sounds_(sounds) {
    // The sounds are moved out of nextSounds_, so Choose must fill it before the store can signal
    // the change.
    pictures_.SetCharacterChanged([this] { sounds_.UseCharacterSounds(std::move(nextSounds_)); });
}

std::string CharacterChoice::Choose(const std::string& id) {
    const PackLookup lookup = LookUpPack(id, PacksFolders());
    // Thrown before any member is touched, so an unknown id leaves chosen_, nextSounds_ and the
    // pictures as they were.
    if (!lookup.Error.empty()) throw std::runtime_error(lookup.Error);
    const Pack* pack = lookup.Found.get();
    std::string told =
        "The clock shows " +
        (pack ? "pack " + pack->Id + " (" + pack->Name + ")" : std::string("the built-in character")) +
        (showAtOnce_ ? " from now on.\n" : " from its first scene.\n");
    if (pack) {
        for (const std::string& problem : pack->Problems) {
            std::fprintf(stderr, "tokivu: pack %s: %s\n", pack->Id.c_str(), problem.c_str());
            told += "  " + problem + "\n";
        }
    }
    nextSounds_ = pack ? SoundCues::ReadCharacterSounds(*pack) : SoundCues::CharacterSounds{};
    // Seen at once: the next scene comes as soon as its pictures are decoded.
    pictures_.SwitchCharacter(lookup.Found, [this, pack] {
        if (showAtOnce_ && pictures_.Switching(pack)) showAtOnce_();
    });
    chosen_ = id;
    if (onChosen_) onChosen_(chosen_);
    return told;
}

std::string CharacterChoice::ChooseNext() {
    return Choose(NextPackId(chosen_.empty() ? std::string(BuiltInPackId) : chosen_, PacksFolders()));
}

}  // namespace tokivu
