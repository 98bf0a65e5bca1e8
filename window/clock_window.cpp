#include "window/clock_window.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/application_id.h"
#include "app/error_box.h"
#include "window/place_on_screen.h"
#include "window/pointer_buttons.h"
#include "window/window_manager_move.h"
#include "core/clock_constants.h"
#include "media/pulse_sound_backend.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "window/panel_zones.h"
#include "window/screen_pixels.h"
#include "window/window_placement.h"
#include "window/zoom_geometry.h"

namespace tokivu {

namespace {
// The window whose place is saved when the program ends without returning
// from its event loop: the toolkit exits at once when the X connection breaks.
ClockWindow* windowToSaveAtExit = nullptr;

void SavePlaceAtExit() {
    if (!windowToSaveAtExit) return;
    try {
        windowToSaveAtExit->SaveIfMoved();
    } catch (...) {
        // Nothing more can be done on the way out; the old file stays whole.
    }
}

std::string ExecutableFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

uint32_t MillisecondsSinceMidnightUtc() {
    return static_cast<uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}
}  // namespace

const QPolygon& ClockWindow::Hexagon() {
    static const QPolygon hexagon({{47, 0}, {142, 0}, {189, 81}, {141, 163}, {48, 163}, {0, 81}});
    return hexagon;
}

ClockWindow::ClockWindow(WindowSeams seams)
    : ExeDir(std::move(seams.ExeDir)),
      ownSound_(seams.Sound ? nullptr
                            : std::make_unique<PulseSoundBackend>(PulseSoundBackend::Identity{
                                  ApplicationTitle, ApplicationId})),
      seededByTest_(seams.Random != nullptr),
      cues_(seams.Sound ? *seams.Sound : *ownSound_, ExeDir),
      parts_(cues_, seams.Time ? *seams.Time : ownTime_, seams.Random ? *seams.Random : ownRandom_),
      presenter_(ClockWidth, ClockHeight, PictureStore::PixelFormat) {
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(ClockWidth, ClockHeight);
    // Every frame covers the whole window: never erase it, so it never flashes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    move(5, 7);

    // Only what changed reaches the display: an unchanged frame sends nothing.
    parts_.Pictures.SetPresenter([this](const QImage& picture) { ShowChanges(presenter_.Present(picture)); });

    tickTimer_.setInterval(TickMs);
    tickTimer_.setTimerType(Qt::PreciseTimer);
    connect(&tickTimer_, &QTimer::timeout, this, [this] { RunHandler([this] { Tick(); }); });
    tickTimer_.start();

    moveEndTimer_.setSingleShot(true);
    moveEndTimer_.setInterval(MoveEndCheckMs);
    connect(&moveEndTimer_, &QTimer::timeout, this, [this] { SaveWhenMoveEnds(); });
}

ClockWindow::~ClockWindow() {
    if (windowToSaveAtExit == this) windowToSaveAtExit = nullptr;
}

void ClockWindow::SaveWhenMoveEnds() {
    if (closing_ || pos() == savedPosition_) return;
    if (PointerButtonHeld(*this).value_or(false)) {
        moveEndTimer_.start();
        return;
    }
    SaveAfterChange();
}

void ClockWindow::Start() {
    if (!seededByTest_) ownRandom_ = SeededRandom(MillisecondsSinceMidnightUtc());
    if (ExeDir.empty()) ExeDir = SettingsFolder(ExecutableFolder());
    LoadSettings();
    parts_.Create();
    winId();  // the native window exists, shaped, before it is first shown
    pixelWriter_ = X11PixelWriter::ForWindow(*this);
    windowManagerMove_ = WindowManagerMove::ForWindow(*this);
    // The window's pixels come from the writer alone: the toolkit keeps no
    // image of its own, and an exposed part is sent again from Shown().
    if (pixelWriter_) setAttribute(Qt::WA_PaintOnScreen);
    SharePixelsAtZoom();
    cues_.LoadBuiltInSounds();
    cues_.PlayTicking();
    static const bool savesAtExit = std::atexit(SavePlaceAtExit) == 0;
    if (savesAtExit) windowToSaveAtExit = this;
    // The window stays hidden: the first tick shows it after drawing a frame.
}

void ClockWindow::Stop() {
    if (!closing_ && isVisible()) placeAtEnd_ = PlaceOnScreen(*this);
    closing_ = true;
    tickTimer_.stop();
    moveEndTimer_.stop();
    QCoreApplication::quit();
}

void ClockWindow::SaveAndStop() {
    moveEndTimer_.stop();
    windowToSaveAtExit = nullptr;
    // Asked while the window is shown: once hidden, its place is the window manager's guess.
    const std::optional<QPoint> place = placeAtEnd_ ? placeAtEnd_ : PlaceOnScreen(*this);
    // A box about a failed save must not sit under a frozen, always-on-top clock.
    hide();
    // The sound stops and the pictures go even when the save fails.
    std::exception_ptr failure;
    try {
        SaveSettingsWithPlace(place);
    } catch (...) {
        failure = std::current_exception();
    }
    parts_.Release();
    cues_.StopSound();
    if (failure) std::rethrow_exception(failure);
}

void ClockWindow::SaveAfterChange() {
    try {
        SaveSettings();
    } catch (const SettingsWriteError& e) {
        if (saveFailureReported_) return;
        saveFailureReported_ = true;
        // Not inside the click that caused it: the panel closes and the clock
        // ticks on while the box is open.
        ShowErrorOver(*this, e.what());
    }
}

void ClockWindow::LoadSettings() {
    std::vector<Rect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        monitors.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    StoredSettings s = tokivu::LoadSettings(ExeDir);
    const Point place = KeepReachable({s.Left, s.Top}, monitors, ClockWidth);
    s.Left = place.X;
    s.Top = place.Y;
    cues_.SetSoundOn(s.SoundOn);
    parts_.ApplySettings(s);
    move(s.Left, s.Top);
    chosenZoom_ = s.Zoom;
    if (IsZoom(chosenZoom_)) {
        zoom_ = chosenZoom_;
    } else {
        // The screen the window is going to appear on.
        const QScreen* on = QGuiApplication::screenAt(geometry().center());
        if (!on) on = QGuiApplication::primaryScreen();
        zoom_ = on ? AutomaticZoom(DensityOf(*on)) : MinZoom;
    }
    ApplyZoomedSize();
    savedPosition_ = pos();
}

void ClockWindow::SharePixelsAtZoom() {
    if (!pixelWriter_) return;
    presenter_.KeepShownOwn();  // before the memory it may be kept in goes
    pixelWriter_->Resize(ClockWidth, ClockHeight, zoom_);
    // At zoom 1 the shown frame lives where the display reads it.
    if (uchar* shared = pixelWriter_->SharedFrame()) presenter_.KeepShownIn(shared, ClockWidth * 4);
}

void ClockWindow::ApplyZoomedSize() {
    SharePixelsAtZoom();
    setFixedSize(ClockWidth * zoom_, ClockHeight * zoom_);
    setMask(ZoomedRegion(QRegion(Hexagon(), Qt::WindingFill), zoom_));
    update();
}

void ClockWindow::SetZoom(int zoom) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == zoom_) return;
    // Zooming in and out again comes back to the same place, however odd the
    // sizes or however far the monitor's edge pushed the window meanwhile.
    if (geometry() != zoomPlaced_) zoomCentre_ = DoubledCentre(geometry());
    const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect monitor = on ? on->availableGeometry() : geometry();
    zoomPlaced_ = PlaceAroundCentre(zoomCentre_, QSize(ClockWidth, ClockHeight) * zoom, geometry(), monitor);
    zoom_ = zoom;
    ApplyZoomedSize();
    move(zoomPlaced_.topLeft());
}

void ClockWindow::ChangeZoomBy(int steps) {
    const int before = zoom_;
    SetZoom(zoom_ + steps);
    if (zoom_ == before) return;
    chosenZoom_ = zoom_;
    SaveAfterChange();
}

void ClockWindow::SaveIfMoved() {
    if (pos() != savedPosition_) SaveSettings();
}

void ClockWindow::SaveSettings() { SaveSettingsWithPlace(PlaceOnScreen(*this)); }

void ClockWindow::SaveSettingsWithPlace(const std::optional<QPoint>& place) {
    StoredSettings s;
    s.SoundOn = cues_.SoundOn();
    s.PlaceKnown = place.has_value();
    if (place) {
        s.Left = place->x();
        s.Top = place->y();
    }
    MakeUserFolder(ExeDir);
    s.Zoom = chosenZoom_;
    tokivu::SaveSettings(ExeDir, parts_.CurrentSettings(s));
    savedPosition_ = pos();
}

void ClockWindow::Tick() {
    if (parts_.Core.Tick() && !isVisible()) show();
}

void ClockWindow::OnCommandPressed(Command command) {
    if (Core().PanelShown()) return;
    SceneView& scenes = Core().Scenes();
    switch (command) {
    case Command::HoldScene: scenes.Hold(); break;
    case Command::PanLeft: scenes.SetPanning(PanDirection::Left, true); break;
    case Command::PanUp: scenes.SetPanning(PanDirection::Up, true); break;
    case Command::PanRight: scenes.SetPanning(PanDirection::Right, true); break;
    case Command::PanDown: scenes.SetPanning(PanDirection::Down, true); break;
    default: break;
    }
}

void ClockWindow::OnCommandReleased(Command command) {
    // The zoom changes the window, not the clock: it works over the panel too.
    if (command == Command::ZoomIn || command == Command::ZoomOut) {
        ChangeZoomBy(command == Command::ZoomIn ? 1 : -1);
        return;
    }
    if (command == Command::ClosePanel) {
        // Closes it as a click beside its zones does; the next tick draws the clock over it.
        if (Core().PanelShown()) Core().SetPanelShown(false);
        return;
    }
    if (Core().PanelShown()) return;
    SceneView& scenes = Core().Scenes();
    switch (command) {
    case Command::PreviousScene: scenes.PreviousScene(); break;
    case Command::NextScene: scenes.NextScene(); break;
    case Command::HoldScene: scenes.Release(); break;
    case Command::GoHome: scenes.GoHome(); break;
    case Command::PanLeft: scenes.SetPanning(PanDirection::Left, false); break;
    case Command::PanUp: scenes.SetPanning(PanDirection::Up, false); break;
    case Command::PanRight: scenes.SetPanning(PanDirection::Right, false); break;
    case Command::PanDown: scenes.SetPanning(PanDirection::Down, false); break;
    case Command::WanderingColor:
        Core().Dial().UseWanderingColor();
        SaveAfterChange();
        break;
    case Command::CutCountdownToSeconds: Core().Countdown().CutToSeconds(); break;
    case Command::CutCountdownToThreeSeconds: Core().Countdown().CutToThreeSeconds(); break;
    case Command::ZoomIn:
    case Command::ZoomOut:
    case Command::ClosePanel:
    case Command::None: break;
    }
}

void ClockWindow::OnPanelClick(int x, int y) {
    Core().StopAlarm();
    if (!Core().PanelShown()) {
        // The click that opens the panel acts on no zone.
        Core().SetPanelShown(true);
        parts_.Pictures.CopyToWindow(PictureSlot::PanelBitmap);
        return;
    }
    ClockFace& dial = Core().Dial();
    CountdownTimer& countdown = Core().Countdown();
    const PanelZone zone = PanelZoneAt(x, y);
    switch (zone) {
    case PanelZone::End:
        cues_.PlayClick();
        WaitHandlingEvents(ClickMs);
        if (closing_) return;
        placeAtEnd_ = PlaceOnScreen(*this);
        closing_ = true;
        tickTimer_.stop();
        close();
        return;  // the panel stays on screen while the program closes
    case PanelZone::Sound: cues_.SetSoundOn(!cues_.SoundOn()); break;
    case PanelZone::TimerMinus: countdown.MinusFiveMinutes(); break;
    case PanelZone::TimerBell: countdown.StartFiveSecondTest(); break;
    case PanelZone::TimerPlus: countdown.PlusFifteenMinutes(); break;
    case PanelZone::Analog: dial.SetShowHands(!dial.ShowHands()); break;
    case PanelZone::Digital: dial.SetShowReadouts(!dial.ShowReadouts()); break;
    case PanelZone::ColorBar: dial.UseWanderingColor(); break;
    case PanelZone::ColorArrow: dial.NextColor(); break;
    case PanelZone::None: break;
    }
    const bool changesASetting = zone == PanelZone::Sound || zone == PanelZone::Analog ||
                                 zone == PanelZone::Digital || zone == PanelZone::ColorBar ||
                                 zone == PanelZone::ColorArrow;
    if (changesASetting) SaveAfterChange();
    if (zone != PanelZone::None) PlayClickThenTicking();
    // END pressed during the click's sound closes the program: leave its panel alone.
    if (closing_) return;
    Core().SetPanelShown(false);
}

void ClockWindow::PlayClickThenTicking() {
    cues_.PlayClick();
    WaitHandlingEvents(ClickMs);
    if (closing_) return;  // the closing click must not be cut by the ticking
    cues_.PlayTicking();
}

void ClockWindow::WaitHandlingEvents(int ms) {
    // A timer ends the wait instead of a busy loop.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void ClockWindow::ShowChanges(const ChangedRects& changed) {
    if (changed.Empty()) return;
    if (!pixelWriter_ || !isVisible()) {
        for (const QRect& part : changed) update(ZoomedRect(part, zoom_));
        return;
    }
    for (const QRect& part : changed) pixelWriter_->Send(presenter_.Shown(), part, zoom_);
    pixelWriter_->Flush();
}

QPaintEngine* ClockWindow::paintEngine() const { return pixelWriter_ ? nullptr : QWidget::paintEngine(); }

void ClockWindow::paintEvent(QPaintEvent* event) {
    const QImage& shown = presenter_.Shown();
    const QRect area = event->rect();
    if (pixelWriter_) {
        // One request for the exposed area: the window's shape clips it.
        pixelWriter_->Send(shown, FrameRectCovering(area, zoom_), zoom_);
        pixelWriter_->Flush();
        return;
    }
    if (zoom_ != 1) {
        QPainter painter(this);
        PaintZoomed(painter, shown, zoom_, area);
        return;
    }
    // Straight into the window's backing image when it holds the same pixels
    // (an opaque 0xffRRGGBB is the same word premultiplied): a painter clipped
    // to the hexagon's hundred rectangles would blend row by row and wake Qt's
    // helper threads for every large frame.
    QBackingStore* store = backingStore();
    QImage* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
    const bool samePixels = image && (image->format() == QImage::Format_RGB32 ||
                                      image->format() == QImage::Format_ARGB32_Premultiplied);
    if (samePixels && shown.format() == QImage::Format_RGB32 && image->devicePixelRatio() == 1.0 &&
        image->rect().contains(area) && shown.rect().contains(area)) {
        // Inside the hexagon only, as a painter would: the rest stays as it was.
        for (const QRect& part : event->region()) {
            const size_t bytes = static_cast<size_t>(part.width()) * 4;
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::memcpy(image->scanLine(y) + static_cast<size_t>(part.left()) * 4,
                            shown.constScanLine(y) + static_cast<size_t>(part.left()) * 4, bytes);
        }
        return;
    }
    QPainter painter(this);
    painter.drawImage(area.topLeft(), shown, area);
}

void ClockWindow::keyPressEvent(QKeyEvent* event) {
    const Command command = CommandForKey(*event);
    // A key acts on its release with the meaning it had when pressed: Break
    // let go after Ctrl comes back as Pause.
    const quint32 code = event->nativeScanCode();
    if (code != 0 && code < commandOfHeldKey_.size()) commandOfHeldKey_[code] = command;
    RunHandler([&] { OnCommandPressed(command); });
}

void ClockWindow::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats as release/press pairs: only the real release acts.
    if (event->isAutoRepeat()) return;
    Command command = CommandForKey(*event);
    const quint32 code = event->nativeScanCode();
    if (code != 0 && code < commandOfHeldKey_.size() && commandOfHeldKey_[code]) {
        command = *commandOfHeldKey_[code];
        commandOfHeldKey_[code].reset();
    }
    RunHandler([&] { OnCommandReleased(command); });
}

void ClockWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A move starts only once the pointer has gone the desktop's drag
    // distance with the button held: a click or a tap moves nothing, and
    // leaves no window manager's move running after the button is let go.
    move_ = Move::Pending;
    pressedAt_ = event->globalPosition().toPoint();
    dragOffset_ = pressedAt_ - pos();
}

void ClockWindow::BeginMove(QPoint pointer) {
    // A press let go before it is handled (a quick tap on a busy machine)
    // moves nothing: a window manager asked to move the window then would
    // have it follow the pointer until the next release of the button.
    if (PointerButtonHeld(*this) == false) {
        move_ = Move::None;
        return;
    }
    if (windowManagerMove_ ? windowManagerMove_->Start(pressedAt_)
                           : windowHandle() && windowHandle()->startSystemMove()) {
        move_ = Move::ByWindowManager;
        return;
    }
    // No window manager to move us: follow the mouse ourselves.
    move_ = Move::FollowingPointer;
    move(pointer - dragOffset_);
}

void ClockWindow::moveEvent(QMoveEvent*) {
    if (isVisible()) SaveWhenMoveEnds();
}

void ClockWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pointer = event->globalPosition().toPoint();
    switch (move_) {
    case Move::Pending:
        if (!(event->buttons() & Qt::LeftButton)) {
            move_ = Move::None;  // let go where the window did not see it
        } else if ((pointer - pressedAt_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
            BeginMove(pointer);
        }
        break;
    case Move::FollowingPointer: move(pointer - dragOffset_); break;
    case Move::None:
    case Move::ByWindowManager: break;
    }
}

void ClockWindow::mouseReleaseEvent(QMouseEvent* event) {
    // The left button belongs to the move; its release never works the panel.
    if (event->button() == Qt::LeftButton) {
        // The window sees the release only when the window manager had not
        // yet taken the pointer: its move would start with no button held.
        if (move_ == Move::ByWindowManager && windowManagerMove_) windowManagerMove_->Cancel();
        if (move_ == Move::FollowingPointer) SaveWhenMoveEnds();
        move_ = Move::None;
        return;
    }
    // Only these two work the panel: side buttons (back, forward...) do nothing.
    if (event->button() != Qt::RightButton && event->button() != Qt::MiddleButton) return;
    // The panel's zones are in frame pixels.
    const QPoint at = FramePointAt(event->position(), zoom_);
    RunHandler([&] { OnPanelClick(at.x(), at.y()); });
}

void ClockWindow::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // One notch of a common wheel is 120.
    constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
    wheelRest_ += event->angleDelta().y();
    const int steps = wheelRest_ / notch;
    wheelRest_ -= steps * notch;
    if (steps != 0) RunHandler([&] { ChangeZoomBy(steps); });
}

}  // namespace tokivu
