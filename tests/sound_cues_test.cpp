#include "media/sound_cues.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/resource_error.h"
#include "media/wave_file.h"

namespace tokivu {
namespace {

// One request as the back end saw it: what it names, and the flags.
struct Request {
    std::string Sound;  // "none", "slot 0", "slot 1", "empty slot" or the path
    uint32_t Flags;
    friend bool operator==(const Request&, const Request&) = default;
    friend void PrintTo(const Request& r, std::ostream* os) {
        *os << "{" << r.Sound << ", " << r.Flags << "}";
    }
};

class RecordingBackend final : public SoundBackend {
public:
    const SoundCues* Cues = nullptr;
    std::vector<Request> Requests;

    void PlaySound(const SoundSource& sound, uint32_t flags) override {
        Requests.push_back({Name(sound, flags), flags});
    }

private:
    std::string Name(const SoundSource& sound, uint32_t flags) const {
        if (!(flags & SoundMemory)) return sound.Path.empty() ? "none" : sound.Path;
        if (!sound.Image) return "empty slot";
        for (int i : {TickSound, ClickSound})
            if (sound.Image == Cues->Slot(i)) return "slot " + std::to_string(i);
        return "unknown image";
    }
};

const Request Ticking{"slot 0", 15};
const Request Click{"slot 1", 7};
const Request ClickLoop{"slot 1", 15};
const Request Stop{"none", 0};

class SoundCuesTest : public testing::TestWithParam<bool> {
protected:
    SoundCuesTest() {
        cues_.SetSoundOn(GetParam());
        exeDir_ = dir_.path().toStdString() + "/";
        backend_.Cues = &cues_;
    }

    // What the window does when it is created.
    void CreateWindow() {
        cues_.LoadSound("PBC0", TickSound);
        cues_.LoadSound("PBC1", ClickSound);
        cues_.PlayTicking();
    }
    std::vector<Request> Take() { return std::exchange(backend_.Requests, {}); }
    std::vector<Request> TickingIfOn() const {
        return GetParam() ? std::vector{Ticking} : std::vector<Request>{};
    }
    std::string AlarmFile() const { return exeDir_ + "Tokivu.wav"; }

    QTemporaryDir dir_;
    std::string exeDir_;
    RecordingBackend backend_;
    SoundCues cues_{backend_, exeDir_};
};

TEST_P(SoundCuesTest, WindowCreationLoopsTheTickingOnlyWithSoundOn) {
    CreateWindow();
    EXPECT_EQ(Take(), TickingIfOn());
}

TEST_P(SoundCuesTest, ClickSoundsOnceWhateverTheSoundSetting) {
    CreateWindow();
    Take();
    cues_.PlayClick();
    cues_.PlayClick();
    EXPECT_EQ(Take(), (std::vector{Click, Click}));
}

TEST_P(SoundCuesTest, AlarmLoopsTheUsersFileOnlyWhileARegularFileIsThere) {
    CreateWindow();
    Take();
    cues_.PlayAlarm();
    std::ofstream(AlarmFile()) << "not even a sound";  // the back end decides what it is
    cues_.PlayAlarm();
    std::filesystem::remove(AlarmFile());
    std::filesystem::create_directory(AlarmFile());
    cues_.PlayAlarm();
    EXPECT_EQ(Take(), (std::vector{ClickLoop, Request{AlarmFile(), 11}, ClickLoop}));
}

TEST_P(SoundCuesTest, StoppingTheAlarmResumesTheTickingOnlyWithSoundOn) {
    CreateWindow();
    cues_.PlayAlarm();
    Take();
    cues_.StopSound();
    cues_.PlayTicking();
    std::vector<Request> expected{Stop};
    if (GetParam()) expected.push_back(Ticking);
    EXPECT_EQ(Take(), expected);
}

TEST_P(SoundCuesTest, WindowDestructionStops) {
    CreateWindow();
    Take();
    cues_.StopSound();
    EXPECT_EQ(Take(), std::vector{Stop});
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundCuesTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

class SoundCuesSlots : public SoundCuesTest {};

TEST_P(SoundCuesSlots, BuiltInSoundsAreTheTickAndTheClick) {
    CreateWindow();
    struct Expected {
        int Slot;
        double Seconds;
    };
    for (const Expected& e : {Expected{TickSound, 0.557}, Expected{ClickSound, 0.315}}) {
        ASSERT_TRUE(cues_.Slot(e.Slot)) << e.Slot;
        WaveResult result = ParseWave(*cues_.Slot(e.Slot));
        ASSERT_TRUE(std::holds_alternative<WaveFile>(result)) << Describe(std::get<WaveError>(result));
        const WaveFile& wave = std::get<WaveFile>(result);
        EXPECT_EQ(wave.Format, (PcmFormat{1, 22050, SampleType::UInt8})) << e.Slot;
        EXPECT_NEAR(wave.Samples.size() / 22050.0, e.Seconds, 0.001) << e.Slot;
    }
}

TEST_P(SoundCuesSlots, MissingResourceThrowsItsNameAndKeepsTheSlot) {
    CreateWindow();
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
    // Only a failed load leaves a slot empty; the request then stops and plays nothing.
    EXPECT_THROW(cues_.LoadSound("missing", TickSound), ResourceError);
    cues_.PlayClick();
    cues_.PlayTicking();
    std::vector<Request> expected{{"empty slot", 7}};
    if (GetParam()) expected.push_back({"empty slot", 15});
    EXPECT_EQ(Take(), expected);
}

TEST_P(SoundCuesSlots, AlarmPathFollowsTheExeDirAndIsNeverCut) {
    CreateWindow();
    Take();
    // The window sets the folder after the cues exist; past 255 characters a cut
    // path would name another file.
    std::string deep = dir_.path().toStdString();
    while (deep.size() < 300) deep += "/" + std::string(60, 'd');
    std::filesystem::create_directories(deep);
    exeDir_ = deep + "/";
    std::ofstream(exeDir_ + "Tokivu.wav") << "x";
    cues_.PlayAlarm();
    EXPECT_EQ(Take(), (std::vector{Request{deep + "/Tokivu.wav", 11}}));
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundCuesSlots, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace tokivu
