// The stand-in for the sound player until it is made: what carries over.
#include "media/deferred_sound_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fakes.h"

namespace tokivu {
namespace {

using test::RecordingBackend;
using Intent = RecordingBackend::Intent;

// Each image is a distinct one-byte buffer holding its tag, so the cases can tell the tick and the
// click apart by pointer.
SoundImage Image(uint8_t tag) { return std::make_shared<const std::vector<uint8_t>>(1, tag); }

TEST(DeferredSound, OnlyALoopStillWantedStartsOnThePlayerThenEveryRequestPassesOn) {
    struct Case {
        const char* What;
        std::function<void(SoundBackend&)> Before;
        std::vector<Intent> Heard;  // by the player once attached
        SoundImage Plays;
    };
    const SoundSource tick = SoundSource::BuiltIn(Image(0));
    const SoundSource click = SoundSource::BuiltIn(Image(1));
    // These are requests made before a player exists, and what the player hears on Attach. Only a
    // loop still wanted is replayed, and two loops leave just the later one. A PlayOnce or a Stop
    // after a loop leaves nothing to replay.
    const Case cases[] = {
        {"nothing asked", [](SoundBackend&) {}, {}, nullptr},
        {"the ticking", [&](SoundBackend& s) { s.Loop(tick); }, {Intent::Loop}, tick.Image},
        {"the ticking, then the alarm",
         [&](SoundBackend& s) { s.Loop(tick), s.Loop(click); },
         {Intent::Loop},
         click.Image},
        {"a click replaced the ticking",
         [&](SoundBackend& s) { s.Loop(tick), s.PlayOnce(click); },
         {},
         nullptr},
        {"stopped", [&](SoundBackend& s) { s.Loop(tick), s.Stop(); }, {}, nullptr},
    };
    for (const Case& c : cases) {
        DeferredSoundBackend deferred;
        c.Before(deferred);
        auto player = std::make_unique<RecordingBackend>();
        RecordingBackend& heard = *player;
        deferred.Attach(std::move(player));
        EXPECT_EQ(heard.Intents(), c.Heard) << c.What;
        // Requests[0] is the replayed loop, and it must carry the last looped image.
        if (c.Plays) EXPECT_EQ(heard.Requests[0].Sound.Image, c.Plays) << c.What;

        // Once a player is attached, every request passes straight on, in order.
        deferred.PlayOnce(click);
        deferred.Stop();
        deferred.Loop(tick);
        std::vector<Intent> all = c.Heard;
        all.insert(all.end(), {Intent::Once, Intent::Stop, Intent::Loop});
        EXPECT_EQ(heard.Intents(), all) << c.What;
    }
}

TEST(DeferredSound, FilesThePlayerCannotPlayAreReportedAsItsOwn) {
    class Unplayable final : public SoundBackend {
    public:
        // Loop forwards to PlayOnce, so a looped file is reported too.
        void PlayOnce(const SoundSource& sound) override { ReportUnplayable(sound.Path, "it is not PCM"); }
        void Loop(const SoundSource& sound) override { PlayOnce(sound); }
        void Stop() override {}
    };
    DeferredSoundBackend deferred;
    std::vector<std::string> reported;
    // The report is made when the pending loop is replayed on Attach, and it reaches the callback
    // set on the deferred backend as path and reason.
    deferred.OnUnplayableFile(
        [&](const std::string& path, const std::string& why) { reported.push_back(path + ": " + why); });
    deferred.Loop(SoundSource::File("/home/u/Tokivu.wav"));
    deferred.Attach(std::make_unique<Unplayable>());
    EXPECT_EQ(reported, std::vector<std::string>{"/home/u/Tokivu.wav: it is not PCM"});
}

}  // namespace
}  // namespace tokivu
