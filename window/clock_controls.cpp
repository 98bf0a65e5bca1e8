#include "window/clock_controls.h"

namespace tokivu {

namespace {
constexpr PanDirection PanOf(Command command) {
    switch (command) {
    case Command::PanLeft: return PanDirection::Left;
    case Command::PanUp: return PanDirection::Up;
    case Command::PanRight: return PanDirection::Right;
    default: return PanDirection::Down;
    }
}

constexpr bool IsPan(Command command) {
    return command == Command::PanLeft || command == Command::PanUp || command == Command::PanRight ||
           command == Command::PanDown;
}
}  // namespace

void ClockControls::Press(Command command) {
    if (clock_.PanelShown()) return;
    SceneView& scenes = clock_.Scenes();
    if (command == Command::HoldScene) scenes.Hold();
    if (IsPan(command)) scenes.SetPanning(PanOf(command), true);
}

int ClockControls::Release(Command command) {
    // The zoom changes the window, not the clock: it works over the panel too.
    if (command == Command::ZoomIn) return 1;
    if (command == Command::ZoomOut) return -1;
    if (clock_.PanelShown()) return 0;
    SceneView& scenes = clock_.Scenes();
    if (IsPan(command)) {
        scenes.SetPanning(PanOf(command), false);
        return 0;
    }
    switch (command) {
    case Command::PreviousScene: scenes.PreviousScene(); break;
    case Command::NextScene: scenes.NextScene(); break;
    case Command::HoldScene: scenes.Release(); break;
    case Command::GoHome: scenes.GoHome(); break;
    case Command::WanderingColor: clock_.Dial().UseWanderingColor(); break;
    case Command::CutCountdownToSeconds: clock_.Countdown().CutToSeconds(); break;
    case Command::CutCountdownToThreeSeconds: clock_.Countdown().CutToThreeSeconds(); break;
    default: break;
    }
    return 0;
}

PanelClickOutcome ClockControls::PanelClick(PanelZone zone) {
    clock_.Countdown().StopAlarm();
    if (!clock_.PanelShown()) {
        clock_.SetPanelShown(true);
        return PanelClickOutcome::OpenedPanel;
    }
    ClockFace& dial = clock_.Dial();
    CountdownTimer& countdown = clock_.Countdown();
    switch (zone) {
    case PanelZone::None: clock_.SetPanelShown(false); return PanelClickOutcome::ClosedPanel;
    case PanelZone::End: sound_.PlayClick(); return PanelClickOutcome::EndProgram;
    case PanelZone::Sound: sound_.SetSoundOn(!sound_.SoundOn()); break;
    case PanelZone::TimerMinus: countdown.MinusFiveMinutes(); break;
    case PanelZone::TimerBell: countdown.StartFiveSecondTest(); break;
    case PanelZone::TimerPlus: countdown.PlusFifteenMinutes(); break;
    case PanelZone::Analog: dial.SetShowHands(!dial.ShowHands()); break;
    case PanelZone::Digital: dial.SetShowReadouts(!dial.ShowReadouts()); break;
    case PanelZone::ColorBar: dial.UseWanderingColor(); break;
    case PanelZone::ColorArrow: dial.NextColor(); break;
    }
    sound_.PlayClick();
    return PanelClickOutcome::WorkedZone;
}

void ClockControls::EndClickPause() {
    sound_.PlayTicking();
    clock_.SetPanelShown(false);
}

}  // namespace tokivu
