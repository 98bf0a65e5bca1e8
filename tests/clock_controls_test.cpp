#include "window/clock_controls.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/fakes.h"

namespace {

using namespace tokivu;
using test::ClockRig;
using test::RecordingBackend;
using Intent = RecordingBackend::Intent;

struct Controls : testing::Test {
    Controls() { rig.Core.Start(); }
    ClockRig rig;
    RecordingBackend backend;
    SoundCues sound{backend, "/nonexistent/"};
    ClockControls controls{rig.Core, sound};
};

TEST_F(Controls, EachPanelZoneAndWhatItLeavesForTheWindow) {
    const struct {
        const char* Name;
        PanelZone Zone;
        PanelClickOutcome Outcome;
        std::function<bool(Clock&, SoundCues&)> Changed;
    } cases[] = {
        {"none", PanelZone::None, PanelClickOutcome::ClosedPanel,
         [](Clock& c, SoundCues&) { return !c.PanelShown(); }},
        {"end", PanelZone::End, PanelClickOutcome::EndProgram,
         [](Clock& c, SoundCues&) { return c.PanelShown(); }},
        {"sound", PanelZone::Sound, PanelClickOutcome::WorkedZone,
         [](Clock&, SoundCues& s) { return !s.SoundOn(); }},
        {"bell", PanelZone::TimerBell, PanelClickOutcome::WorkedZone,
         [](Clock& c, SoundCues&) { return c.Countdown().Seconds() == 5; }},
        {"plus", PanelZone::TimerPlus, PanelClickOutcome::WorkedZone,
         [](Clock& c, SoundCues&) { return c.Countdown().Minutes() == 15; }},
        {"analog", PanelZone::Analog, PanelClickOutcome::WorkedZone,
         [](Clock& c, SoundCues&) { return !c.Dial().ShowHands(); }},
        {"digital", PanelZone::Digital, PanelClickOutcome::WorkedZone,
         [](Clock& c, SoundCues&) { return !c.Dial().ShowReadouts(); }},
        {"colour bar", PanelZone::ColorBar, PanelClickOutcome::WorkedZone,
         [](Clock& c, SoundCues&) { return c.Dial().ColorMode() == -1; }},
        {"colour arrow", PanelZone::ColorArrow, PanelClickOutcome::WorkedZone,
         [](Clock& c, SoundCues&) { return c.Dial().ColorMode() == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ClockRig rig;
        rig.Core.Start();
        RecordingBackend backend;
        SoundCues sound(backend, "/nonexistent/");
        ClockControls controls(rig.Core, sound);
        // The click that opens the panel acts on no zone, whatever it is over.
        EXPECT_EQ(controls.PanelClick(c.Zone), PanelClickOutcome::OpenedPanel);
        EXPECT_TRUE(rig.Core.PanelShown());
        EXPECT_EQ(controls.PanelClick(c.Zone), c.Outcome);
        EXPECT_TRUE(c.Changed(rig.Core, sound));
        const bool clicked =
            c.Outcome == PanelClickOutcome::WorkedZone || c.Outcome == PanelClickOutcome::EndProgram;
        EXPECT_EQ(backend.Intents(), clicked ? std::vector<Intent>{Intent::Once} : std::vector<Intent>{});
    }
}

TEST_F(Controls, AZonesPauseEndsWithTheTickingAndThePanelClosed) {
    controls.PanelClick(PanelZone::None);
    ASSERT_EQ(controls.PanelClick(PanelZone::TimerPlus), PanelClickOutcome::WorkedZone);
    EXPECT_TRUE(rig.Core.PanelShown());  // the panel shows while the click sounds
    controls.EndClickPause();
    EXPECT_FALSE(rig.Core.PanelShown());
    EXPECT_EQ(backend.Intents(), (std::vector<Intent>{Intent::Once, Intent::Loop}));
}

TEST_F(Controls, KeysActOnTheClockExceptWhileThePanelShowsAndTheZoomAlways) {
    controls.Release(Command::NextScene);
    EXPECT_EQ(rig.View().Scene(), 2);
    controls.Press(Command::PanLeft);
    EXPECT_TRUE(rig.View().Panning(PanDirection::Left));
    controls.Release(Command::PanLeft);
    EXPECT_FALSE(rig.View().Panning(PanDirection::Left));
    EXPECT_EQ(controls.Release(Command::ZoomIn), 1);

    controls.PanelClick(PanelZone::None);
    controls.Press(Command::PanRight);
    controls.Release(Command::NextScene);
    controls.Release(Command::WanderingColor);
    EXPECT_FALSE(rig.View().Panning(PanDirection::Right));
    EXPECT_EQ(rig.View().Scene(), 2);
    EXPECT_EQ(controls.Release(Command::ZoomOut), -1);
    EXPECT_EQ(controls.Release(Command::ZoomIn), 1);
}

}  // namespace
