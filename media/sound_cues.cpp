#include "media/sound_cues.h"

#include <QFile>

#include "formats/regular_file.h"
#include "media/resource_error.h"
#include "packs/pack_pictures.h"
#include "packs/pack_reader.h"

namespace tokivu {

void SoundCues::LoadSound(const std::string& name, int index) {
    QFile resource(QStringLiteral(":/WAV/") + QString::fromStdString(name));
    if (!resource.open(QIODevice::ReadOnly)) throw ResourceError(name);
    const QByteArray bytes = resource.readAll();
    slots_.at(static_cast<size_t>(index)) =
        std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

SoundCues::CharacterSounds SoundCues::ReadCharacterSounds(const Pack& pack) {
    const auto read = [&pack](std::string_view name) -> SoundImage {
        const auto found = pack.SoundFiles.find(name);
        if (found == pack.SoundFiles.end()) return nullptr;
        const PackFileBytes file = ReadPackFile(pack, found->second, MaxPackSoundBytes);
        if (!file.Problem.empty()) return nullptr;
        return std::make_shared<const std::vector<uint8_t>>(file.Bytes.begin(), file.Bytes.end());
    };
    return {read(TickingSoundFile), read(ClickSoundFile), read(AlarmSoundFile)};
}

void SoundCues::UseCharacterSounds(CharacterSounds sounds) {
    character_ = std::move(sounds);
    if (ticking_) PlayTicking();
}

const SoundImage& SoundCues::Playing(int index) const {
    const SoundImage& own = index == TickSound ? character_.Ticking : character_.Click;
    return own ? own : Slot(index);
}

SoundSource SoundCues::BuiltIn(int index) const { return SoundSource::BuiltIn(Playing(index)); }

void SoundCues::PlayClick() {
    ticking_ = false;
    backend_.PlayOnce(BuiltIn(ClickSound));
}

void SoundCues::PlayTicking() {
    ticking_ = soundOn_;
    if (!soundOn_) return;
    backend_.Loop(BuiltIn(TickSound));
}

void SoundCues::PlayAlarm() {
    // Looked for anew every time (the user may drop the file in while the
    // clock runs), and read by the back end away from the window: without a
    // file, or with one that cannot be played, the built-in alarm rings.
    // The character's alarm comes after the user's own, and before the click.
    ticking_ = false;
    backend_.Loop(SoundSource::File(AlarmPath(), character_.Alarm ? character_.Alarm : Playing(ClickSound),
                                    SoundRole::Alarm));
}

void SoundCues::StopSound() {
    ticking_ = false;
    backend_.Stop();
}

}  // namespace tokivu
