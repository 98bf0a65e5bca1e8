#include "window/clock_controls.h"

#include "window/panel_zones.h"

namespace tokivu {

using WindowTask = ClockControls::WindowTask;

WindowTask ClockControls::CommandPressed(Command command) {
    if (clock_.PanelShown()) return WindowTask::None;
    SceneView& scenes = clock_.Scenes();
    switch (command) {
    case Command::HoldScene: scenes.Hold(); break;
    case Command::PanLeft: scenes.SetPanning(PanDirection::Left, true); break;
    case Command::PanUp: scenes.SetPanning(PanDirection::Up, true); break;
    case Command::PanRight: scenes.SetPanning(PanDirection::Right, true); break;
    case Command::PanDown: scenes.SetPanning(PanDirection::Down, true); break;
    default: break;
    }
    return WindowTask::None;
}

WindowTask ClockControls::CommandReleased(Command command) {
    // The zoom changes the window, not the clock: it works over the panel too.
    if (command == Command::ZoomIn) return WindowTask::ZoomIn;
    if (command == Command::ZoomOut) return WindowTask::ZoomOut;
    if (command == Command::ClosePanel) {
        // Closes it as a click beside its zones does; the next tick draws the clock over it.
        clock_.SetPanelShown(false);
        return WindowTask::None;
    }
    if (clock_.PanelShown()) return WindowTask::None;
    SceneView& scenes = clock_.Scenes();
    switch (command) {
    case Command::PreviousScene: scenes.PreviousScene(); break;
    case Command::NextScene: scenes.NextScene(); break;
    case Command::HoldScene: scenes.Release(); break;
    case Command::GoHome: scenes.GoHome(); break;
    case Command::PanLeft: scenes.SetPanning(PanDirection::Left, false); break;
    case Command::PanUp: scenes.SetPanning(PanDirection::Up, false); break;
    case Command::PanRight: scenes.SetPanning(PanDirection::Right, false); break;
    case Command::PanDown: scenes.SetPanning(PanDirection::Down, false); break;
    case Command::WanderingColor: clock_.Dial().UseWanderingColor(); break;
    case Command::CutCountdownToSeconds: clock_.Countdown().CutToSeconds(); break;
    case Command::CutCountdownToThreeSeconds: clock_.Countdown().CutToThreeSeconds(); break;
    case Command::SetAlarm: return WindowTask::OpenAlarmDialog;
    case Command::NextCharacter: return WindowTask::NextCharacter;
    case Command::ToggleChime: clock_.SetChimeOn(!clock_.ChimeOn()); break;
    case Command::ZoomIn:
    case Command::ZoomOut:
    case Command::ClosePanel:
    case Command::None: break;
    }
    return WindowTask::None;
}

WindowTask ClockControls::PanelClicked(int x, int y) {
    clock_.StopAlarm();
    if (!clock_.PanelShown()) {
        // The click that opens the panel acts on no zone.
        clock_.SetPanelShown(true);
        return WindowTask::ShowPanel;
    }
    ClockFace& dial = clock_.Dial();
    CountdownTimer& countdown = clock_.Countdown();
    switch (PanelZoneAt(x, y)) {
    case PanelZone::End:
        sound_.PlayClick();
        return WindowTask::EndAfterClick;  // the panel stays on screen while the program closes
    case PanelZone::Sound: sound_.SetSoundOn(!sound_.SoundOn()); break;
    case PanelZone::TimerMinus: countdown.MinusFiveMinutes(); break;
    case PanelZone::TimerBell: countdown.StartFiveSecondTest(); break;
    case PanelZone::TimerPlus: countdown.PlusFifteenMinutes(); break;
    case PanelZone::Analog: dial.SetShowHands(!dial.ShowHands()); break;
    case PanelZone::Digital: dial.SetShowReadouts(!dial.ShowReadouts()); break;
    case PanelZone::ColorBar: dial.UseWanderingColor(); break;
    case PanelZone::ColorArrow: dial.NextColor(); break;
    case PanelZone::None:
        // Beside the zones: the panel closes at once, without a sound.
        clock_.SetPanelShown(false);
        return WindowTask::None;
    }
    sound_.PlayClick();
    return WindowTask::PauseForClick;
}

WindowTask ClockControls::Tapped() {
    clock_.StopAlarm();
    return WindowTask::None;
}

void ClockControls::ClickPauseOver() {
    clock_.SetPanelShown(false);
    // An alarm that began to ring during the pause keeps its sound.
    if (!clock_.Bell().Ringing()) sound_.PlayTicking();
}

}  // namespace tokivu
