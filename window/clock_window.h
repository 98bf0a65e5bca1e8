#pragma once
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/clock_assembly.h"
#include "window/window_manager_move.h"
#include "core/seeded_random.h"
#include "media/local_clock.h"
#include "media/sound_backend.h"
#include "media/sound_cues.h"
#include "window/frame_presenter.h"
#include "window/key_commands.h"
#include "window/x11_pixel_writer.h"

namespace tokivu {

// What a test replaces; empty members take the real thing.
struct WindowSeams {
    TimeSource* Time = nullptr;
    RandomSource* Random = nullptr;
    SoundBackend* Sound = nullptr;
    std::string ExeDir;  // with a trailing '/'; default: the executable's folder
};

// The clock's one window: a 189 x 163 hexagon that stays on top, showing a
// new frame every tick, with the control panel on a right or middle click.
// At zoom z it is 189z x 163z, every frame pixel a z x z block.
class ClockWindow : public QWidget {
    Q_OBJECT
public:
    explicit ClockWindow(WindowSeams seams = {});
    ~ClockWindow() override;

    // Reads the settings, loads the pictures and sounds and starts ticking;
    // the first tick shows the window.
    void Start();
    // Ends the clock from outside (a stop signal): the event loop returns
    // and the window is never shown again.
    void Stop();
    // Saves the settings, releases the pictures and stops the sound; throws
    // SettingsWriteError when the settings could not be saved.
    void SaveAndStop();
    // Throws SettingsWriteError naming the file when it cannot be written.
    void SaveSettings();
    // Saves when the window is not where it was last saved; throws as SaveSettings.
    void SaveIfMoved();
    // Saves at once after the user changed something, so that a crash or a
    // lost display loses nothing; a failure is reported once, not at every change.
    void SaveAfterChange();

    void Tick();
    void OnCommandPressed(Command command);
    void OnCommandReleased(Command command);
    // A right or middle button let go over the window, at frame point (x, y).
    void OnPanelClick(int x, int y);

    int Zoom() const { return zoom_; }
    // Resizes the window to the zoom around its centre (see PlaceAroundCentre).
    void SetZoom(int zoom);
    // The user's change by `steps` (+1 larger): kept in the settings from now on.
    void ChangeZoomBy(int steps);

    std::string ExeDir;

    Clock& Core() { return parts_.Core; }
    PictureStore& Pictures() { return parts_.Pictures; }
    SoundCues& Sounds() { return cues_; }
    QTimer& TickTimer() { return tickTimer_; }
    // The picture the window shows: what the last CopyToWindow left there.
    const QImage& Shown() const { return presenter_.Shown(); }

    static const QPolygon& Hexagon();
    // Every tick is this long.
    static constexpr int TickMs = 80;
    // How long a panel click sounds before the ticking comes back.
    static constexpr int ClickMs = 100;
    // How often a move the window manager runs is checked for its end.
    static constexpr int MoveEndCheckMs = 50;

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
    void LoadSettings();
    void PlayClickThenTicking();
    // Waits while events go on being handled, a second panel click included.
    void WaitHandlingEvents(int ms);
    // Past the drag distance: the window manager moves the window, or it follows the pointer.
    void BeginMove(QPoint pointer);
    // Throws as SaveSettings; no place: the file's stays (the platform does not tell it).
    void SaveSettingsWithPlace(const std::optional<QPoint>& place);
    // Puts what changed in the shown frame on screen.
    void ShowChanges(const ChangedRects& changed);
    // Memory shared with the display for the current zoom.
    void SharePixelsAtZoom();
    // Size and shape at the current zoom, where the window is.
    void ApplyZoomedSize();

    std::unique_ptr<SoundBackend> ownSound_;
    SeededRandom ownRandom_{0};
    LocalClock ownTime_;
    bool seededByTest_;

    SoundCues cues_;
    ClockAssembly parts_;
    QTimer tickTimer_;
    // Saves the place a move ends at: when no button is held any more. The
    // window manager may move the window in many steps while the button is down.
    void SaveWhenMoveEnds();
    QTimer moveEndTimer_;
    QPoint savedPosition_;
    bool saveFailureReported_ = false;
    FramePresenter presenter_;
    // Null off X11: the toolkit's repaint pass paints the window then.
    std::unique_ptr<X11PixelWriter> pixelWriter_;

    // The command of each held key by its X key code (0 to 255).
    std::array<std::optional<Command>, 256> commandOfHeldKey_{};
    bool closing_ = false;
    // Where the window was when the end began: the toolkit may destroy the
    // native window on its way out, and the display cannot be asked then.
    std::optional<QPoint> placeAtEnd_;
    // Set while the window follows the mouse itself (no window manager move).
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
