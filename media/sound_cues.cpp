#include "media/sound_cues.h"

#include <QFile>
#include <algorithm>

#include "formats/regular_file.h"
#include "formats/wave_file.h"
#include "media/resource_error.h"
#include "packs/pack_pictures.h"

namespace tokivu {

void SoundCues::LoadSound(const std::string& name, int index) {
    QFile resource(QStringLiteral(":/WAV/") + QString::fromStdString(name));
    if (!resource.open(QIODevice::ReadOnly)) throw ResourceError(name);
    const QByteArray bytes = resource.readAll();
    slots_.at(static_cast<size_t>(index)) =
        std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

SoundCues::CharacterSounds SoundCues::ReadCharacterSounds(
    const std::map<std::string, std::string, std::less<>>& files) {
    const auto read = [&files](std::string_view name) -> SoundImage {
        const auto found = files.find(name);
        if (found == files.end()) return nullptr;
        RegularFile file = ReadRegularFile(found->second, MaxPackSoundBytes);
        if (file.status != RegularFile::Status::Read) return nullptr;
        return std::make_shared<const std::vector<uint8_t>>(file.bytes.begin(), file.bytes.end());
    };
    CharacterSounds sounds{read(TickingSoundFile), read(ClickSoundFile), read(AlarmSoundFile), {}};
    for (size_t hour = 0; hour < sounds.Hours.size(); ++hour) sounds.Hours[hour] = read(HourSoundFiles[hour]);
    return sounds;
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

int SoundCues::PlayChime(int hour) {
    const SoundImage& own = hour >= 0 && hour < 24 ? character_.Hours[static_cast<size_t>(hour)] : nullptr;
    const SoundImage& image = own ? own : Slot(ChimeSound);
    if (!image) return 0;
    ticking_ = false;
    backend_.PlayOnce(SoundSource::BuiltIn(image, SoundRole::Event));
    // How long it plays, from its headers; a sound the back end does not play is silence.
    const auto layout = LocateWave(image->size(), [&image](uint64_t offset, size_t size, uint8_t* out) {
        if (offset > image->size() || size > image->size() - offset) return false;
        std::copy_n(image->data() + offset, size, out);
        return true;
    });
    const WaveLayout* found = std::get_if<WaveLayout>(&layout);
    if (!found || found->Format.BytesPerFrame() == 0 || found->Format.SampleRate == 0) return 0;
    return static_cast<int>(found->DataBytes / found->Format.BytesPerFrame() * 1000 /
                            found->Format.SampleRate);
}

void SoundCues::StopSound() {
    ticking_ = false;
    backend_.Stop();
}

}  // namespace tokivu
