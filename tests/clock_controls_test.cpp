// What the keys' commands and the panel's zones mean, without a window.
#include <gtest/gtest.h>

#include <functional>

#include "tests/fakes.h"
#include "window/clock_controls.h"
#include "window/panel_zones.h"

namespace tokivu::test {
namespace {

using Task = ClockControls::WindowTask;
using Intent = RecordingBackend::Intent;

// The fixture builds its members in the order they are declared. The cues play through `backend`,
// and `controls` acts on `rig.Core` and `cues`, so both are made first. `view` is a reference into
// `rig`, so it is only good while the fixture lives.
class Controls : public ::testing::Test {
protected:
    // Every test begins with the core started and the built-in sounds loaded, before any key or
    // click reaches `controls`.
    void SetUp() override {
        rig.Core.Start();
        cues.LoadBuiltInSounds();
    }
    // Per these tests, a press never hands the window a task. Only a release can, so `Press`
    // checks for `Task::None` itself.
    void Press(Command command) { EXPECT_EQ(controls.CommandPressed(command), Task::None); }
    Task Release(Command command) { return controls.CommandReleased(command); }
    // A whole keystroke: press, then release, returning whatever the release asks the window to
    // do.
    Task Key(Command command) {
        Press(command);
        return Release(command);
    }
    // Opens the panel, then clicks at (x, y) on it.
    Task Click(int x, int y) {
        // With the panel hidden, a click at (10, 80) only opens it (`ShowPanel`). The second click
        // is the one that lands on a zone.
        EXPECT_EQ(controls.PanelClicked(10, 80), Task::ShowPanel);
        return controls.PanelClicked(x, y);
    }

    ClockRig rig;
    RecordingBackend backend;
    SoundCues cues{backend};
    ClockControls controls{rig.Core, cues};
    // Each step below reads the scene, hold and pan state through this reference.
    SceneView& view = rig.View();
};

// The steps share one fixture and run in order, so each starts from what the last one left. Scenes
// run 1 to 16: next from 1 gives 2, previous gives 1, previous again wraps to 16, and next from 16
// wraps to 1.
TEST_F(Controls, KeyCommandsStepByStep) {
    const struct {
        const char* What;
        std::function<Task()> Do;
        std::function<void()> Expect;
        // The task the step's last call must return; most steps leave `None`.
        Task Left = Task::None;
    } steps[] = {
        {"next", [&] { return Key(Command::NextScene); }, [&] { EXPECT_EQ(view.Scene(), 2); }},
        {"previous", [&] { return Key(Command::PreviousScene); }, [&] { EXPECT_EQ(view.Scene(), 1); }},
        {"previous wraps round", [&] { return Key(Command::PreviousScene); },
         [&] { EXPECT_EQ(view.Scene(), 16); }},
        {"next wraps round", [&] { return Key(Command::NextScene); }, [&] { EXPECT_EQ(view.Scene(), 1); }},
        {"hold while pressed",
         [&] {
             // Only pressed here. The hold lasts until the later "hold let go" step releases it.
             Press(Command::HoldScene);
             return Task::None;
         },
         [&] { EXPECT_TRUE(view.Held()); }},
        {"a scene change ends the hold", [&] { return Key(Command::NextScene); },
         [&] { EXPECT_EQ(view.TicksInScene(), 0); }},
        {"hold let go", [&] { return Release(Command::HoldScene); }, [&] { EXPECT_FALSE(view.Held()); }},
        {"pan while pressed",
         [&] {
             // Two directions are held at once; both must read as panning, and both stop on their
             // releases.
             Press(Command::PanLeft);
             Press(Command::PanDown);
             return Task::None;
         },
         [&] { EXPECT_TRUE(view.Panning(PanDirection::Left) && view.Panning(PanDirection::Down)); }},
        {"pan let go",
         [&] {
             Release(Command::PanLeft);
             return Release(Command::PanDown);
         },
         [&] { EXPECT_FALSE(view.Panning(PanDirection::Left) || view.Panning(PanDirection::Down)); }},
        {"home",
         [&] {
             // An off-centre pan of (40, -9) is set by hand, so that `GoHome` visibly brings it
             // back to (0, 0).
             view.SetPan(40, -9);
             return Key(Command::GoHome);
         },
         [&] {
             EXPECT_EQ(view.Pan(), (Point{0, 0}));
         }},
        {"wandering colour",
         [&] {
             // Starting from fixed colour 5, the key switches to the wandering colour, which reads
             // as mode -1.
             rig.Core.Dial().SetColorMode(5);
             return Key(Command::WanderingColor);
         },
         [&] { EXPECT_EQ(rig.Core.Dial().ColorMode(), -1); }},
        {"countdown cut to its seconds",
         [&] {
             // From 12 minutes 45 seconds, the cut drops the minutes: 0 × 60 + 45 = 45 seconds
             // remain.
             rig.Core.Countdown().RunFrom(12, 45, 0);
             return Key(Command::CutCountdownToSeconds);
         },
         [&] { EXPECT_EQ(rig.Core.Countdown().Minutes() * 60 + rig.Core.Countdown().Seconds(), 45); }},
        {"countdown cut to three seconds", [&] { return Key(Command::CutCountdownToThreeSeconds); },
         [&] { EXPECT_EQ(rig.Core.Countdown().Seconds(), 3); }},
        {"zoom in is the window's", [&] { return Key(Command::ZoomIn); }, [] {}, Task::ZoomIn},
        {"zoom out is the window's", [&] { return Key(Command::ZoomOut); }, [] {}, Task::ZoomOut},
        {"the next character is the window's", [&] { return Key(Command::NextCharacter); }, [] {},
         Task::NextCharacter},
        {"H turns the chime on", [&] { return Key(Command::ToggleChime); },
         [&] { EXPECT_TRUE(rig.Core.ChimeOn()); }},
        {"and off", [&] { return Key(Command::ToggleChime); }, [&] { EXPECT_FALSE(rig.Core.ChimeOn()); }},
        {"over the panel, keys do nothing",
         [&] {
             // Opens the panel; the result is ignored. While the panel is open, neither the pan
             // nor the scene key has any effect, so the scene stays at 2.
             controls.PanelClicked(10, 80);
             Press(Command::PanRight);
             return Key(Command::NextScene);
         },
         [&] {
             EXPECT_EQ(view.Scene(), 2);
             EXPECT_FALSE(view.Panning(PanDirection::Right));
         }},
        {"but the zoom works over it", [&] { return Key(Command::ZoomIn); }, [] {}, Task::ZoomIn},
        {"and the character does not change", [&] { return Key(Command::NextCharacter); }, [] {}},
        {"Escape closes it", [&] { return Key(Command::ClosePanel); },
         [&] { EXPECT_FALSE(rig.Core.PanelShown()); }},
        {"a key the clock does not use", [&] { return Key(Command::None); },
         [&] { EXPECT_EQ(view.Scene(), 2); }},
    };
    // Each step runs `Do`, checks the task it returned against `Left`, then runs its own checks.
    // The trace names the failing step.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.What);
        EXPECT_EQ(step.Do(), step.Left);
        step.Expect();
    }
}

// Every zone's corners (its bounds are inclusive) and the pixels just off
// each of its sides.
TEST(PanelZones, OnAndJustOffEveryBound) {
    using enum PanelZone;
    // Each case is a point and the zone expected there, with bounds inclusive. For example, `End`
    // covers x 105–126 and y 4–20, so x 104 or 127, and y 3 or 21, are `None`. The three timer
    // zones share y 42–62 and meet with no gap: minus to x 100, bell from 101 to 131, plus from
    // 132 to 158.
    const struct {
        int X, Y;
        PanelZone Zone;
    } cases[] = {
        {105, 4, End},          {126, 20, End},         {104, 10, None},      {127, 10, None},
        {110, 3, None},         {110, 21, None},        {92, 23, Sound},      {140, 38, Sound},
        {91, 30, None},         {141, 30, None},        {100, 22, None},      {100, 39, None},
        {75, 42, TimerMinus},   {100, 62, TimerMinus},  {74, 50, None},       {101, 42, TimerBell},
        {131, 62, TimerBell},   {132, 42, TimerPlus},   {158, 62, TimerPlus}, {159, 50, None},
        {100, 41, None},        {100, 63, None},        {94, 80, None},       {50, 95, None},
        {89, 105, Analog},      {131, 122, Analog},     {88, 110, None},      {132, 110, None},
        {110, 104, None},       {110, 123, None},       {100, 126, Digital},  {140, 140, Digital},
        {99, 130, None},        {141, 130, None},       {120, 125, None},     {120, 141, None},
        {95, 147, ColorBar},    {118, 160, ColorBar},   {94, 150, None},      {119, 150, None},
        {120, 147, ColorArrow}, {136, 160, ColorArrow}, {137, 150, None},     {120, 146, None},
        {120, 161, None},       {2, 2, None},           {-1, 10, None},       {188, 162, None},
    };
    // The coordinates are printed on failure to show which bound failed.
    for (const auto& c : cases) EXPECT_EQ(PanelZoneAt(c.X, c.Y), c.Zone) << c.X << "," << c.Y;
}

// Each zone is clicked from the same reset state. Minus takes the countdown from 10 to 5 minutes
// and plus to 15. The colour bar keeps wandering mode -1, while the arrow moves it to 0. `END`
// returns `EndAfterClick` and skips the pause checks.
TEST_F(Controls, PanelZonesAndTheirSounds) {
    auto& dial = rig.Core.Dial();
    auto& countdown = rig.Core.Countdown();
    const struct {
        int X, Y;
        const char* Zone;
        std::function<void()> Expect;
        Task Left;
    } cases[] = {
        {115, 12, "END", [] {}, Task::EndAfterClick},
        {100, 30, "SOUND", [&] { EXPECT_FALSE(cues.SoundOn()); }, Task::PauseForClick},
        {80, 50, "minus", [&] { EXPECT_EQ(countdown.Minutes(), 5); }, Task::PauseForClick},
        {110, 50, "bell", [&] { EXPECT_EQ(countdown.Phase(), CountdownPhase::Armed); }, Task::PauseForClick},
        {150, 50, "plus", [&] { EXPECT_EQ(countdown.Minutes(), 15); }, Task::PauseForClick},
        {110, 112, "ANALOG", [&] { EXPECT_FALSE(dial.ShowHands()); }, Task::PauseForClick},
        {120, 132, "DIGITAL", [&] { EXPECT_FALSE(dial.ShowReadouts()); }, Task::PauseForClick},
        {100, 150, "COLOR bar", [&] { EXPECT_EQ(dial.ColorMode(), -1); }, Task::PauseForClick},
        {128, 152, "COLOR arrow", [&] { EXPECT_EQ(dial.ColorMode(), 0); }, Task::PauseForClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Zone);
        // The reset puts the panel hidden, sound on, hands and read-outs shown, wandering colour
        // and a 10-minute countdown before every click.
        rig.Core.SetPanelShown(false);
        cues.SetSoundOn(true);
        dial.SetShowHands(true);
        dial.SetShowReadouts(true);
        dial.SetColorMode(-1);
        countdown.RunFrom(10, 30, 20);
        // Clears earlier requests, so that `Intents()` lists only what this click asks for.
        backend.Requests.clear();
        EXPECT_EQ(Click(c.X, c.Y), c.Left);
        c.Expect();
        // The click sounds; the panel stays until it has been heard.
        EXPECT_EQ(backend.Intents(), std::vector{Intent::Once});
        EXPECT_TRUE(rig.Core.PanelShown());
        // Only clicks that ask for a pause go on to end one.
        if (c.Left != Task::PauseForClick) continue;
        // Ending the pause closes the panel. With sound still on, a `Loop` request follows the
        // click's `Once`. After the SOUND zone turned sound off, only the `Once` remains.
        controls.ClickPauseOver();
        EXPECT_FALSE(rig.Core.PanelShown());
        const std::vector<Intent> afterPause =
            cues.SoundOn() ? std::vector{Intent::Once, Intent::Loop} : std::vector{Intent::Once};
        EXPECT_EQ(backend.Intents(), afterPause);
    }
}

// The countdown is set to reach its end one counted second later. The ANALOG click starts a pause,
// and the bell begins ringing inside it. Once the pause ends, no new sound request may replace the
// alarm's.
TEST_F(Controls, AnAlarmThatBeginsDuringTheClickPauseKeepsRingingAfterIt) {
    rig.Core.Countdown().RunFrom(0, 0, 20);
    EXPECT_EQ(Click(110, 112), Task::PauseForClick);
    rig.Core.Countdown().CountSecond(21);
    ASSERT_TRUE(rig.Core.Bell().Ringing());
    backend.Requests.clear();
    controls.ClickPauseOver();
    EXPECT_FALSE(rig.Core.PanelShown());
    EXPECT_TRUE(backend.Requests.empty()) << "the ticking replaced the alarm's sound";
}

// (2, 2) lies in no zone, so the click closes the panel and requests no sound at all.
TEST_F(Controls, BesideTheZonesThePanelClosesSilentlyAndAnyClickStopsTheAlarm) {
    backend.Requests.clear();
    EXPECT_EQ(Click(2, 2), Task::None);
    EXPECT_FALSE(rig.Core.PanelShown());
    EXPECT_TRUE(backend.Requests.empty());

    // The alarm is made to ring. Then a click at (90, 80), with the panel hidden, both opens the
    // panel and returns the countdown to `Idle`.
    rig.Core.Countdown().RunFrom(0, 0, 20);
    rig.Core.Countdown().CountSecond(21);
    ASSERT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Ringing);
    EXPECT_EQ(controls.PanelClicked(90, 80), Task::ShowPanel);
    EXPECT_EQ(rig.Core.Countdown().Phase(), CountdownPhase::Idle);
}

}  // namespace
}  // namespace tokivu::test
