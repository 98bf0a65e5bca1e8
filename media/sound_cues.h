#pragma once
#include <array>
#include <map>
#include <string>

#include "core/sound_cue_port.h"
#include "media/sound_backend.h"
#include "packs/pack_reader.h"

namespace tokivu {

enum SoundSlot : int { TickSound = 0, ClickSound = 1, ChimeSound = 2 };

// The built-in sounds: the tick-tock loop, the click that is also the
// built-in alarm, and the chime of the full hour.
inline constexpr const char* TickingSoundName = "PBC0";
inline constexpr const char* ClickSoundName = "PBC1";
inline constexpr const char* ChimeSoundName = "CHIME";

// The clock's sounds as requests to a sound back end.
class SoundCues final : public SoundCuePort {
public:
    explicit SoundCues(SoundBackend& backend) : backend_(backend) {}

    // With sound off the clock does not tick; clicks and the alarm still sound.
    bool SoundOn() const { return soundOn_; }
    void SetSoundOn(bool on) { soundOn_ = on; }

    // Keeps the resource ":/WAV/<name>" in the slot; throws ResourceError if
    // there is no such resource, and the slot keeps what it held.
    void LoadSound(const std::string& name, int index);
    void LoadBuiltInSounds() {
        LoadSound(TickingSoundName, TickSound);
        LoadSound(ClickSoundName, ClickSound);
        LoadSound(ChimeSoundName, ChimeSound);
    }

    // A character's voice of a full hour: read by the back end when it plays,
    // as the user's alarm file is; how long it lasts is known from its headers.
    struct HourVoice {
        std::string Name;  // empty: the built-in chime
        SoundSource::Opener Open;
        int Ms = 0;
    };
    // A character's own tick-tock, click, alarm and voices of the hours, read
    // from the pack's files (those checked, through its folder) when it is
    // chosen; a null one is the built-in sound (the click for the alarm).
    struct CharacterSounds {
        SoundImage Ticking, Click, Alarm;
        std::array<HourVoice, 24> Hours{};
    };
    static CharacterSounds ReadCharacterSounds(const Pack& pack);
    // Sounds them from now on; a tick-tock that plays goes on with the new one.
    void UseCharacterSounds(CharacterSounds sounds);

    void PlayClick() override;
    void PlayTicking() override;
    void PlayAlarm() override;
    void StopSound() override;
    int PlayChime(int hour) override;

    const SoundImage& Slot(int index) const { return slots_.at(static_cast<size_t>(index)); }
    // What plays in the slot now: the character's sound, or the built-in one.
    const SoundImage& Playing(int index) const;
    // Where the alarm looks for the user's own sound; none: the built-in alarm.
    const std::string& AlarmPath() const { return alarmPath_; }
    void SetAlarmPath(std::string path) { alarmPath_ = std::move(path); }

private:
    SoundSource BuiltIn(int index) const;

    SoundBackend& backend_;
    std::string alarmPath_;
    std::array<SoundImage, 3> slots_;
    CharacterSounds character_;
    bool soundOn_ = true;
    bool ticking_ = false;  // the last request was the tick-tock's loop
};

}  // namespace tokivu
