#pragma once
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/seeded_random.h"
#include "media/character_choice.h"
#include "media/clock_assembly.h"
#include "media/local_clock.h"
#include "media/sound_backend.h"
#include "media/sound_cues.h"
#include "settings/settings_session.h"
#include "window/alarm_dialog.h"
#include "window/clock_controls.h"
#include "window/frame_presenter.h"
#include "window/key_commands.h"
#include "x11/window_manager_move.h"
#include "x11/x11_pixel_writer.h"

namespace tokivu {

// What a test replaces; empty members take the real thing.
struct WindowSeams {
    TimeSource* Time = nullptr;
    RandomSource* Random = nullptr;
    // Always given: the one sound device, shared with the alarm's notification.
    SoundBackend* Sound = nullptr;
    // With a trailing '/'; default: chosen beside the executable or in the user's folder.
    std::string SettingsFolder;
};

// The clock's one window: a 189 x 163 hexagon that stays on top, showing a
// new frame every tick, with the control panel on a right or middle click.
// At zoom z it is 189z x 163z, every frame pixel a z x z block. It paints and
// routes the desktop's events; ClockControls says what they mean.
class ClockWindow : public QWidget {
    Q_OBJECT
public:
    explicit ClockWindow(WindowSeams seams = {});
    ~ClockWindow() override;

    // Reads the settings, loads the pictures and sounds and starts the
    // tick-tock. The ticks, timed from the window's making, come once the
    // event loop runs; the first shows the window.
    void Start();
    // Ends the clock from outside (a stop signal): the event loop returns
    // and the window is never shown again.
    void Stop();
    // Saves the settings, releases the pictures and stops the sound; throws
    // SettingsWriteError when the settings could not be saved.
    void SaveAndStop();
    // Saves the settings if they changed since the last save; a failure is
    // shown once, not at every change.
    void KeepSettings();
    // The same when the program ends without returning from its event loop
    // (the display's connection broke): a move not yet settled is kept too.
    void KeepSettingsAtExit();
    // Stops ticking for good (the scripted run's last tick).
    void StopTicking() { tickTimer_.stop(); }
    // Opens the dialog that sets the alarm over the clock, or brings it to
    // the front; it shows the alarm that is set, or else the time it is now.
    void OpenAlarmDialog();

    // The clock, for the commands that reach it from outside.
    Clock& Core() { return parts_.Core; }
    // Which character it shows: tokivu --pack, the P key and the settings choose it.
    CharacterChoice& Character() { return character_; }
    // Whether the clock shows on every workspace, or on one ("allDesktops=0").
    bool OnEveryWorkspace() const { return onEveryWorkspace_; }

    static const QPolygon& Hexagon();
    // How long a panel click sounds before the ticking comes back.
    static constexpr int ClickMs = 100;
    // A user's move is kept once the window has stood still this long: the
    // window manager that moves it may keep the button's release to itself.
    static constexpr int MoveSettleMs = 250;
    // How long after the window is first shown the window manager's choice
    // of place is looked at.
    static constexpr int PlaceCheckMs = 500;

signals:
    // After each tick's frame.
    void Ticked();

protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class ClockWindowProbe;  // tests/clock_window_probe.h

    void Tick();
    void LoadSettings();
    // What the settings are now, with the place last settled (or given).
    StoredSettings SettingsNow() const;
    // Does what a command or a panel click leaves to the window.
    void Do(ClockControls::WindowTask task);
    // The P key: the next character, shown at once.
    void ChooseNextCharacter();
    // Resizes the window to the zoom around its centre (see PlaceAroundCentre).
    void SetZoom(int zoom);
    // The user's change by `steps` (+1 larger): kept in the settings from now on.
    void ChangeZoomBy(int steps);
    // Past the drag distance: the window manager moves the window, or it follows the pointer.
    void BeginMove(QPoint pointer);
    // Puts the window's top-left corner there, through sway's commands on sway.
    void PlaceAt(QPoint topLeft);
    // Keeps the place a user's move has brought the window to.
    void KeepMovedPlace();
    // At the end: a user's move not yet kept is kept now.
    void SettleUnkeptMove();
    // Asks the display where the window is, and keeps it in the settings.
    void SettlePlace();
    // Once shown: asks again for the place it asked for, if the window
    // manager put it elsewhere.
    void AskForPlaceAgain();
    // Puts what changed in the shown frame on screen.
    void ShowChanges(const ChangedRects& changed);
    // Memory shared with the display for the current zoom.
    void SharePixelsAtZoom();
    // Size and shape at the current zoom, where the window is.
    void ApplyZoomedSize();
    // The hexagon at the current zoom: what the window shows and where the pointer reaches it.
    void ApplyShape();

    SeededRandom ownRandom_{0};
    LocalClock ownTime_;
    bool seededByTest_;
    std::string settingsFolder_;

    SoundCues cues_;
    ClockAssembly parts_;
    ClockControls controls_;
    CharacterChoice character_;
    std::unique_ptr<SettingsSession> settings_;
    // Made when first opened.
    std::unique_ptr<AlarmDialog> alarmDialog_;
    QTimer tickTimer_;
    QTimer moveEndTimer_;
    // The ticking comes back once a panel click has been heard; the END
    // click is heard before the window closes.
    QTimer clickPause_;
    QTimer endAfterClick_;
    FramePresenter presenter_;
    // Null off X11: the toolkit's repaint pass paints the window then.
    std::unique_ptr<X11PixelWriter> pixelWriter_;

    // The command of each held key by its X key code (0 to 255).
    std::array<std::optional<Command>, 256> commandOfHeldKey_{};
    bool ending_ = false;
    bool onEveryWorkspace_ = true;
    // The place kept in the settings (none: the platform does not tell it).
    // Only a user's move (a drag, a zoom) changes it, never a place the
    // window manager chose.
    std::optional<int> keptLeft_, keptTop_;
    // The place the clock asked for when it started.
    QPoint askedPlace_;
    // On sway's XWayland, which centres a floating window whatever place it
    // asks for: sway's own commands move it.
    bool onSway_ = false;
    // A user's move began and where it ends is not kept yet: the window
    // manager's moves from then on are the user's.
    bool moveUnkept_ = false;
    // A left-button press: not a move yet, one the window manager runs, or
    // the window following the pointer itself (no window manager).
    enum class Move { None, Pending, ByWindowManager, FollowingPointer };
    Move move_ = Move::None;
    QPoint pressedAt_;  // on the screen
    QPoint dragOffset_;
    // Null off X11: the toolkit asks the platform for a move then.
    std::unique_ptr<WindowManagerMove> windowManagerMove_;

    int zoom_ = 1;
    // The zoom the user chose (or the settings file named); 0: automatic.
    int chosenZoom_ = 0;
    // Wheel turns below one notch, from fine-grained wheels and touchpads.
    int wheelRest_ = 0;
    // The centre kept through a run of zoom changes, and where the last one
    // put the window: once the window moves, its new centre counts.
    QPoint zoomCentre_;
    QRect zoomPlaced_;
};

}  // namespace tokivu
