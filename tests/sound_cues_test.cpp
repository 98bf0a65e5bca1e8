#include "media/sound_cues.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/wave_file.h"
#include "media/resource_error.h"
#include "packs/pack_reader.h"
#include "tests/fakes.h"
#include "tests/wave_header.h"

namespace tokivu {
namespace {

using Intent = test::RecordingBackend::Intent;

// One request as the back end saw it: the intent, and what it names.
struct Request {
    Intent What;
    std::string Sound;  // "" (no sound), "slot 0", "slot 1" or the path
    friend bool operator==(const Request&, const Request&) = default;
    friend void PrintTo(const Request& r, std::ostream* os) {
        const char* what[] = {"once", "loop", "stop"};
        *os << "{" << what[static_cast<int>(r.What)] << ", " << r.Sound << "}";
    }
};

const Request Ticking{Intent::Loop, "slot 0"};
const Request Click{Intent::Once, "slot 1"};
const Request Stop{Intent::Stop, ""};

class SoundCuesTest : public testing::TestWithParam<bool> {
protected:
    SoundCuesTest() {
        cues_.SetSoundOn(GetParam());
        cues_.SetAlarmPath(AlarmFile());
    }

    // The built-in sounds loaded and the ticking asked for.
    void StartTicking() {
        cues_.LoadBuiltInSounds();
        cues_.PlayTicking();
    }
    // The requests so far, with the sounds named.
    std::vector<Request> Take() {
        std::vector<Request> named;
        for (const auto& r : std::exchange(backend_.Requests, {})) named.push_back({r.What, Name(r.Sound)});
        return named;
    }
    std::string Name(const SoundSource& sound) const {
        const std::string role = sound.Role == SoundRole::Alarm ? " as alarm" : "";
        if (!sound.Path.empty()) return sound.Path + " else " + Name(sound.Fallback) + role;
        if (!sound.Image) return "";
        return Name(sound.Image) + role;
    }
    std::string Name(const SoundImage& image) const {
        for (int i : {TickSound, ClickSound, ChimeSound})
            if (image && image == cues_.Slot(i)) return "slot " + std::to_string(i);
        if (image && image->size() == 1) return "pack's " + std::string(1, static_cast<char>(image->front()));
        return image ? "unknown image" : "nothing";
    }
    std::vector<Request> TickingIfOn() const {
        return GetParam() ? std::vector{Ticking} : std::vector<Request>{};
    }
    std::string AlarmFile() const { return dir_.path().toStdString() + "/Tokivu.wav"; }

    QTemporaryDir dir_;
    test::RecordingBackend backend_;
    SoundCues cues_{backend_};
};

TEST_P(SoundCuesTest, TheTickingLoopsOnlyWithSoundOn) {
    StartTicking();
    EXPECT_EQ(Take(), TickingIfOn());
}

TEST_P(SoundCuesTest, ClickSoundsOnceWhateverTheSoundSetting) {
    StartTicking();
    Take();
    cues_.PlayClick();
    cues_.PlayClick();
    EXPECT_EQ(Take(), (std::vector{Click, Click}));
}

TEST_P(SoundCuesTest, AlarmLoopsTheUsersFileWithTheBuiltInAlarmInCaseItCannotBePlayed) {
    StartTicking();
    Take();
    // The back end reads the file away from the window, and plays the
    // built-in alarm when there is none or it is no sound.
    cues_.PlayAlarm();
    EXPECT_EQ(Take(), (std::vector{Request{Intent::Loop, AlarmFile() + " else slot 1 as alarm"}}));
}

TEST_P(SoundCuesTest, StoppingTheAlarmResumesTheTickingOnlyWithSoundOn) {
    StartTicking();
    cues_.PlayAlarm();
    Take();
    cues_.StopSound();
    cues_.PlayTicking();
    std::vector<Request> expected{Stop};
    if (GetParam()) expected.push_back(Ticking);
    EXPECT_EQ(Take(), expected);
}

// A character's sounds replace the built-in ones; its alarm comes after the
// user's own and before the click, and a tick-tock that plays goes on with
// the new one. Images of one byte stand for them here.
TEST_P(SoundCuesTest, ACharactersSoundsTakeTheBuiltInOnesPlaces) {
    const auto image = [](char name) { return std::make_shared<const std::vector<uint8_t>>(1, name); };
    StartTicking();
    Take();
    cues_.UseCharacterSounds({image('T'), image('C'), nullptr});
    std::vector<Request> expected;
    if (GetParam()) expected.push_back({Intent::Loop, "pack's T"});
    EXPECT_EQ(Take(), expected);
    cues_.PlayClick();
    cues_.PlayAlarm();
    EXPECT_EQ(Take(), (std::vector{Request{Intent::Once, "pack's C"},
                                   Request{Intent::Loop, AlarmFile() + " else pack's C as alarm"}}));
    cues_.UseCharacterSounds({nullptr, nullptr, image('A')});
    EXPECT_EQ(Take(), std::vector<Request>{});  // nothing cut short
    cues_.PlayAlarm();
    cues_.StopSound();
    cues_.PlayTicking();
    expected = {Request{Intent::Loop, AlarmFile() + " else pack's A as alarm"}, Stop};
    if (GetParam()) expected.push_back(Ticking);
    EXPECT_EQ(Take(), expected);
}

// The hour's chime sounds once whether sound is on or off, as an event: a
// character's voice of that hour (read as it plays, the chime in its place
// when it cannot be), else the built-in chime; the clock is told how long.
TEST_P(SoundCuesTest, TheHourIsTheCharactersVoiceOrTheChime) {
    StartTicking();
    Take();
    const std::string packs = dir_.path().toStdString() + "/packs";
    std::filesystem::create_directories(packs + "/p");
    std::ofstream(packs + "/p/H07.wav", std::ios::binary)
        << test::WaveHeader(1, 8000, 16, 8000 * 2 * 3 / 4) << std::string(8000 * 2 * 3 / 4, '\0');
    std::ofstream(packs + "/p/H08.wav") << "not a sound";
    cues_.UseCharacterSounds(SoundCues::ReadCharacterSounds(ReadPack({"p", packs})));
    Take();
    EXPECT_EQ(cues_.PlayChime(7), 750);
    EXPECT_EQ(cues_.PlayChime(8), 1800);
    EXPECT_EQ(cues_.PlayChime(9), 1800);
    for (const auto& request : backend_.Requests) EXPECT_EQ(request.Sound.Role, SoundRole::Event);
    EXPECT_EQ(Take(), (std::vector{Request{Intent::Once, "H07.wav else slot 2"},
                                   Request{Intent::Once, "slot 2"}, Request{Intent::Once, "slot 2"}}));
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundCuesTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

class SoundCuesSlots : public SoundCuesTest {};

TEST_P(SoundCuesSlots, BuiltInSoundsAreTheTickAndTheClick) {
    StartTicking();
    struct Expected {
        int Slot;
        double Seconds;
    };
    for (const Expected& e :
         {Expected{TickSound, 0.557}, Expected{ClickSound, 0.315}, Expected{ChimeSound, 1.8}}) {
        ASSERT_TRUE(cues_.Slot(e.Slot)) << e.Slot;
        WaveResult result = ParseWave(*cues_.Slot(e.Slot));
        ASSERT_TRUE(std::holds_alternative<WaveFile>(result)) << Describe(std::get<WaveError>(result));
        const WaveFile& wave = std::get<WaveFile>(result);
        EXPECT_EQ(wave.Format, (PcmFormat{1, 22050, SampleType::UInt8})) << e.Slot;
        EXPECT_NEAR(wave.Samples.size() / 22050.0, e.Seconds, 0.001) << e.Slot;
    }
}

TEST_P(SoundCuesSlots, MissingResourceThrowsItsNameAndKeepsTheSlot) {
    StartTicking();
    const SoundImage before = cues_.Slot(ClickSound);
    try {
        cues_.LoadSound("PBC9", ClickSound);
        FAIL() << "no error";
    } catch (const ResourceError& error) {
        EXPECT_NE(std::string(error.what()).find("PBC9"), std::string::npos) << error.what();
    }
    EXPECT_EQ(cues_.Slot(ClickSound), before);
}

TEST_P(SoundCuesSlots, AnEmptySlotAsksForNoSound) {
    // Only a failed load leaves a slot empty; the request names no sound, which
    // the back end plays as silence.
    EXPECT_THROW(cues_.LoadSound("missing", TickSound), ResourceError);
    cues_.PlayClick();
    cues_.PlayTicking();
    std::vector<Request> expected{{Intent::Once, ""}};
    if (GetParam()) expected.push_back({Intent::Loop, ""});
    EXPECT_EQ(Take(), expected);
}

TEST_P(SoundCuesSlots, AlarmPathIsNeverCut) {
    StartTicking();
    Take();
    // Past 255 characters a cut path would name another file.
    std::string deep = dir_.path().toStdString();
    while (deep.size() < 300) deep += "/" + std::string(60, 'd');
    std::filesystem::create_directories(deep);
    cues_.SetAlarmPath(deep + "/Tokivu.wav");
    std::ofstream(deep + "/Tokivu.wav") << "x";
    cues_.PlayAlarm();
    EXPECT_EQ(Take(), (std::vector{Request{Intent::Loop, deep + "/Tokivu.wav else slot 1 as alarm"}}));
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundCuesSlots, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace tokivu
