#include "media/sound_cues.h"

#include <QFile>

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
    // Looked for anew every time (the user may drop the file in while the
    // clock runs), and read by the back end away from the window: without a
    // file, or with one that cannot be played, the built-in alarm rings.
    backend_.Loop(SoundSource::File(AlarmPath(), Slot(ClickSound), SoundRole::Alarm));
}

void SoundCues::StopSound() { backend_.Stop(); }

}  // namespace tokivu
