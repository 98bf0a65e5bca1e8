#include "media/sound_cues.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "media/resource_error.h"

namespace tokivu {

void SoundCues::LoadSound(const std::string& name, int index) {
    QFile resource(QStringLiteral(":/WAV/") + QString::fromStdString(name));
    if (!resource.open(QIODevice::ReadOnly)) throw ResourceError(name);
    const QByteArray bytes = resource.readAll();
    slots_.at(static_cast<size_t>(index)) =
        std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

SoundSource SoundCues::BuiltIn(int index) const { return SoundSource::BuiltIn(Slot(index)); }

void SoundCues::PlayClick() { backend_.PlayOnce(BuiltIn(ClickSound)); }

void SoundCues::PlayTicking() {
    if (!soundOn_) return;
    backend_.Loop(BuiltIn(TickSound));
}

void SoundCues::PlayAlarm() {
    // Looked up anew every time: the user may drop the file in while the clock runs.
    const std::string path = AlarmPath();
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        backend_.Loop(SoundSource::File(path));
    } else {
        backend_.Loop(BuiltIn(ClickSound));
    }
}

void SoundCues::StopSound() { backend_.Stop(); }

}  // namespace tokivu
