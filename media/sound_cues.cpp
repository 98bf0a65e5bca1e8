#include "media/sound_cues.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "formats/regular_file.h"
#include "formats/wave_file.h"
#include "media/resource_error.h"
#include "packs/pack_pictures.h"
#include "packs/pack_reader.h"

namespace tokivu {

namespace {
// How long the samples of a WAVE image play, from its headers alone.
std::optional<int> WaveMs(uint64_t size, const WaveReader& read) {
    const auto layout = LocateWave(size, read);
    const WaveLayout* found = std::get_if<WaveLayout>(&layout);
    if (!found) return std::nullopt;
    return static_cast<int>(found->DataBytes / found->Format.BytesPerFrame() * 1000 /
                            found->Format.SampleRate);
}

// The same of an open file, reading its headers only; nothing for a file
// that is not a sound the back end plays.
std::optional<int> WaveFileMs(const UniqueFd& file) {
    const int fd = file.Get();
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return WaveMs(static_cast<uint64_t>(status.st_size), FileWaveReader(fd));
}
}  // namespace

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
    CharacterSounds sounds{read(TickingSoundFile), read(ClickSoundFile), read(AlarmSoundFile), {}};
    for (size_t hour = 0; hour < sounds.Hours.size(); ++hour) {
        const auto found = pack.SoundFiles.find(HourSoundFiles[hour]);
        if (found == pack.SoundFiles.end()) continue;
        // Opened again through the pack's folder each time it plays, and
        // only if it is still the file that was checked.
        SoundSource::Opener open = [folder = pack.Folder, file = found->second] {
            std::string problem;
            return OpenPackFile(folder, file, problem);
        };
        if (const std::optional<int> ms = WaveFileMs(open()))
            sounds.Hours[hour] = {found->second.Name, std::move(open), *ms};
    }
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
    const SoundImage& chime = Slot(ChimeSound);
    ticking_ = false;
    if (hour >= 0 && hour < 24 && character_.Hours[static_cast<size_t>(hour)].Open) {
        const HourVoice& voice = character_.Hours[static_cast<size_t>(hour)];
        backend_.PlayOnce(SoundSource::OpenedFile(voice.Name, voice.Open, chime, SoundRole::Event));
        return voice.Ms;
    }
    if (!chime) return 0;
    backend_.PlayOnce(SoundSource::BuiltIn(chime, SoundRole::Event));
    return WaveMs(chime->size(),
                  [&chime](uint64_t offset, size_t size, uint8_t* out) {
                      if (offset > chime->size() || size > chime->size() - offset) return false;
                      std::copy_n(chime->data() + offset, size, out);
                      return true;
                  })
        .value_or(0);
}

void SoundCues::StopSound() {
    ticking_ = false;
    backend_.Stop();
}

}  // namespace tokivu
