#include "window/clock_window.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/application_id.h"
#include "core/clock_constants.h"
#include "settings/clock_settings.h"
#include "settings/file_names.h"
#include "settings/settings_location.h"
#include "window/error_box.h"
#include "window/screen_pixels.h"
#include "window/sway_commands.h"
#include "window/window_placement.h"
#include "window/zoom_geometry.h"
#include "x11/place_on_screen.h"
#include "x11/pointer_buttons.h"
#include "x11/window_shape.h"
#include "x11/workspace_hints.h"
#include "x11/x11_connection.h"

namespace tokivu {

namespace {
// The window whose settings are kept when the program ends without returning
// from its event loop: the toolkit exits at once when the X connection breaks.
ClockWindow* windowToSaveAtExit = nullptr;

void SavePlaceAtExit() {
    if (windowToSaveAtExit) windowToSaveAtExit->KeepSettingsAtExit();
}

std::string ExecutableFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

uint32_t MillisecondsSinceMidnightUtc() {
    return static_cast<uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}
}  // namespace

const QPolygon& ClockWindow::Hexagon() {
    static const QPolygon hexagon = [] {
        QPolygon corners;
        for (const Point& corner : HexagonCorners) corners << QPoint(corner.X, corner.Y);
        return corners;
    }();
    return hexagon;
}

ClockWindow::ClockWindow(WindowSeams seams)
    : seededByTest_(seams.Random != nullptr),
      settingsFolder_(std::move(seams.SettingsFolder)),
      cues_(*seams.Sound),
      parts_(cues_, seams.Time ? *seams.Time : ownTime_, seams.Random ? *seams.Random : ownRandom_),
      controls_(parts_.Core, cues_),
      character_(parts_.Pictures, cues_),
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
    tickTimer_.start();  // Start() brings the first tick forward

    moveEndTimer_.setSingleShot(true);
    moveEndTimer_.setInterval(MoveSettleMs);
    connect(&moveEndTimer_, &QTimer::timeout, this, [this] { KeepMovedPlace(); });

    for (QTimer* pause : {&clickPause_, &endAfterClick_}) {
        pause->setSingleShot(true);
        pause->setInterval(ClickMs);
        pause->setTimerType(Qt::PreciseTimer);
    }
    connect(&clickPause_, &QTimer::timeout, this, [this] {
        controls_.ClickPauseOver();
        KeepSettings();
    });
    connect(&endAfterClick_, &QTimer::timeout, this, [this] { close(); });
}

ClockWindow::~ClockWindow() {
    if (windowToSaveAtExit == this) windowToSaveAtExit = nullptr;
}

void ClockWindow::Start() {
    if (!seededByTest_) ownRandom_ = SeededRandom(MillisecondsSinceMidnightUtc());
    if (settingsFolder_.empty()) settingsFolder_ = SettingsFolder(ExecutableFolder());
    settings_ = std::make_unique<SettingsSession>(settingsFolder_);
    cues_.SetAlarmPath(settingsFolder_ + AlarmFileName);
    LoadSettings();
    // The character the settings name, unless the command line chose one;
    // a pack gone since keeps its name in the settings for when it is back.
    const std::string& storedPack = settings_->Saved().Pack;
    if (character_.Chosen().empty() && !storedPack.empty()) {
        try {
            character_.Choose(storedPack);  // its problems are named on stderr
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tokivu: the settings' pack: %s; the built-in character is shown\n",
                         e.what());
        }
    }
    character_.SetChosen([this](const std::string&) { KeepSettings(); });
    // A first start's --pack is kept at once, as the P key's choice is.
    if (!character_.Chosen().empty()) KeepSettings();
    parts_.Create();
    // From now on a choice is seen at once: the next scene comes, as with Enter.
    character_.SetShowAtOnce([this] {
        if (!parts_.Core.PanelShown()) parts_.Core.Scenes().NextScene();
    });
    // A compositor may draw the corners outside the shape: they are made clear instead.
    if (CompositorRuns()) setAttribute(Qt::WA_TranslucentBackground);
    onSway_ = SwayRuns() && X11Connection() != nullptr;
    winId();  // the native window exists, shaped, before it is first shown
    HintWorkspacesAndTaskbar(*this, onEveryWorkspace_);
    pixelWriter_ = X11PixelWriter::ForWindow(*this);
    windowManagerMove_ = WindowManagerMove::ForWindow(*this);
    // The window's pixels come from the writer alone: the toolkit keeps no
    // image of its own, and an exposed part is sent again from Shown().
    if (pixelWriter_) setAttribute(Qt::WA_PaintOnScreen);
    SharePixelsAtZoom();
    ApplyShape();
    cues_.LoadBuiltInSounds();
    cues_.PlayTicking();
    static const bool savesAtExit = std::atexit(SavePlaceAtExit) == 0;
    if (savesAtExit) windowToSaveAtExit = this;
    // The window stays hidden: the first tick shows it after drawing a frame.
    // That tick comes as soon as the event loop runs, not a whole tick after
    // the window was made, and the ticks follow on from it.
    QTimer::singleShot(0, this, [this] {
        if (!tickTimer_.isActive()) return;  // stopped meanwhile
        tickTimer_.start();
        RunHandler([this] { Tick(); });
    });
}

void ClockWindow::Stop() {
    // Now: the toolkit may destroy the native window on its way out, and the
    // display cannot be asked then.
    if (!ending_ && isVisible()) SettleUnkeptMove();
    ending_ = true;
    tickTimer_.stop();
    moveEndTimer_.stop();
    QCoreApplication::quit();
}

void ClockWindow::SaveAndStop() {
    moveEndTimer_.stop();
    clickPause_.stop();
    windowToSaveAtExit = nullptr;
    // Asked while the window is shown: once hidden, its place is the window manager's guess.
    if (isVisible()) SettleUnkeptMove();
    // A box about a failed save must not sit under a frozen, always-on-top clock.
    hide();
    const StoredSettings now = SettingsNow();
    // The sound stops and the pictures go even when the save fails.
    std::exception_ptr failure;
    try {
        if (settings_) settings_->SaveAtEnd(now);
    } catch (...) {
        failure = std::current_exception();
    }
    parts_.Release();
    cues_.StopSound();
    if (failure) std::rethrow_exception(failure);
}

StoredSettings ClockWindow::SettingsNow() const {
    StoredSettings now = TakeFromClock(parts_.Core, settings_->Saved());
    now.SoundOn = cues_.SoundOn();
    now.Zoom = chosenZoom_;
    now.Left = keptLeft_;
    now.Top = keptTop_;
    if (!character_.Chosen().empty()) now.Pack = character_.Chosen();
    return now;
}

void ClockWindow::KeepSettings() {
    if (!settings_) return;
    // Not inside the click that caused it: the panel closes and the clock
    // ticks on while the box is open.
    if (const std::optional<std::string> failure = settings_->Keep(SettingsNow()))
        ShowErrorOver(*this, *failure);
}

void ClockWindow::KeepSettingsAtExit() {
    if (!settings_) return;
    // A move whose end was not seen yet (the button's release, the display
    // gone) still counts: the display cannot be asked, the toolkit's place can.
    SettleUnkeptMove();
    settings_->Keep(SettingsNow());  // nothing can be shown on the way out
}

void ClockWindow::LoadSettings() {
    std::vector<Rect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        monitors.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    const StoredSettings s = settings_->Load();
    const StoredSettings defaults;
    const Point place =
        KeepReachable({s.Left.value_or(*defaults.Left), s.Top.value_or(*defaults.Top)}, monitors, ClockWidth);
    // The place stays the one kept until the user moves the window.
    keptLeft_ = place.X;
    keptTop_ = place.Y;
    askedPlace_ = {place.X, place.Y};
    onEveryWorkspace_ = s.AllDesktops.value_or(1) != 0;
    cues_.SetSoundOn(s.SoundOn);
    ApplyToClock(s, parts_.Core);
    move(place.X, place.Y);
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
}

void ClockWindow::KeepMovedPlace() {
    if (ending_ || !moveUnkept_) return;
    SettlePlace();
    // The move is over once the button is up; were it held, or said to be
    // held by an XWayland that never saw the release, the window manager's
    // next steps still belong to it. Asked once, not again and again.
    if (!PointerButtonHeld(*this).value_or(false)) moveUnkept_ = false;
    KeepSettings();
}

void ClockWindow::SettleUnkeptMove() {
    if (!moveUnkept_) return;
    moveEndTimer_.stop();
    SettlePlace();
    moveUnkept_ = false;
}

void ClockWindow::SettlePlace() {
    const std::optional<QPoint> place = PlaceOnScreen(*this);
    keptLeft_ = place ? std::optional(place->x()) : std::nullopt;
    keptTop_ = place ? std::optional(place->y()) : std::nullopt;
}

void ClockWindow::AskForPlaceAgain() {
    if (ending_ || moveUnkept_ || move_ != Move::None || !isVisible()) return;
    // sway centres its floating windows whatever they ask, and keeps no X11
    // window on every workspace: its own commands place and pin the clock.
    if (onSway_) {
        PlaceAt(askedPlace_);
        if (onEveryWorkspace_) RunSwayCommandOn(static_cast<uint32_t>(internalWinId()), "sticky enable");
        return;
    }
    const std::optional<QPoint> place = PlaceOnScreen(*this);
    if (place && *place != askedPlace_) move(askedPlace_);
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
    ApplyShape();
    update();
}

void ClockWindow::ApplyShape() {
    const QRegion shape = ZoomedRegion(QRegion(Hexagon(), Qt::WindingFill), zoom_);
    setMask(shape);
    SetInputShape(*this, shape);
    if (pixelWriter_) pixelWriter_->SetShape(shape);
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
    PlaceAt(zoomPlaced_.topLeft());
}

void ClockWindow::ChangeZoomBy(int steps) {
    const int before = zoom_;
    SetZoom(zoom_ + steps);
    if (zoom_ == before) return;
    chosenZoom_ = zoom_;
    // The place changes with the zoom, the user's change: kept as it is now,
    // and again once the window manager has moved the window there.
    if (isVisible()) {
        SettlePlace();
        moveUnkept_ = true;
        moveEndTimer_.start();
    }
}

void ClockWindow::Tick() {
    if (parts_.Core.Tick() && !isVisible()) {
        show();
        QTimer::singleShot(PlaceCheckMs, this, [this] { AskForPlaceAgain(); });
    }
    // Of the settings only the alarm changes by itself: one that rang is gone
    // from the file too, a repeating one moves to its next day. Compared
    // alone, a tick copies nothing.
    if (settings_) {
        const TimeOfDayAlarm& alarm = parts_.Core.Alarm();
        const std::optional<CalendarDay>& keptDue = settings_->Saved().AlarmDue;
        if (alarm.Time() != settings_->Saved().Alarm ||
            alarm.DueDay() != (keptDue ? std::optional(keptDue->DaysSince1970) : std::nullopt))
            KeepSettings();
    }
    emit Ticked();
}

void ClockWindow::Do(ClockControls::WindowTask task) {
    using Task = ClockControls::WindowTask;
    switch (task) {
    case Task::None: break;
    case Task::ZoomIn: ChangeZoomBy(1); break;
    case Task::ZoomOut: ChangeZoomBy(-1); break;
    case Task::ShowPanel: parts_.Pictures.CopyToWindow(PictureSlot::PanelBitmap); break;
    case Task::PauseForClick: clickPause_.start(); break;
    case Task::EndAfterClick:
        SettleUnkeptMove();
        ending_ = true;
        tickTimer_.stop();
        clickPause_.stop();
        endAfterClick_.start();
        break;
    case Task::OpenAlarmDialog: OpenAlarmDialog(); break;
    case Task::NextCharacter: ChooseNextCharacter(); break;
    }
    KeepSettings();
}

void ClockWindow::OpenAlarmDialog() {
    if (ending_) return;
    Clock& clock = parts_.Core;
    if (!alarmDialog_)
        alarmDialog_ = std::make_unique<AlarmDialog>(
            *this, [this, &clock](std::optional<HourMinute> time, AlarmDays days) {
                if (time)
                    clock.Alarm().Set(*time, clock.Time().Now(), days);
                else
                    clock.Alarm().Clear();
                KeepSettings();
            });
    const LocalTime now = clock.Time().Now();
    alarmDialog_->Open(clock.Alarm().Time().value_or(HourMinute{now.Hour, now.Minute}), clock.Alarm().Days());
}

void ClockWindow::ChooseNextCharacter() {
    try {
        std::fputs(character_.ChooseNext().c_str(), stdout);
    } catch (const std::exception& e) {
        // A pack removed in the moment between finding and reading it.
        std::fprintf(stderr, "tokivu: %s\n", e.what());
    }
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
    if (!ending_) RunHandler([&] { Do(controls_.CommandPressed(command)); });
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
    if (!ending_) RunHandler([&] { Do(controls_.CommandReleased(command)); });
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
    moveUnkept_ = true;
    if (windowManagerMove_ ? windowManagerMove_->Start(pressedAt_)
                           : windowHandle() && windowHandle()->startSystemMove()) {
        move_ = Move::ByWindowManager;
        return;
    }
    // No window manager to move us: follow the mouse ourselves.
    move_ = Move::FollowingPointer;
    PlaceAt(pointer - dragOffset_);
}

void ClockWindow::PlaceAt(QPoint topLeft) {
    if (!onSway_ || !isVisible()) {
        move(topLeft);
        return;
    }
    RunSwayCommandOn(static_cast<uint32_t>(internalWinId()), "move absolute position " +
                                                                 std::to_string(topLeft.x()) + " px " +
                                                                 std::to_string(topLeft.y()) + " px");
}

void ClockWindow::moveEvent(QMoveEvent*) {
    // Each step of a user's move puts off keeping it; any other move (the
    // window manager's choice) is not kept.
    if (isVisible() && moveUnkept_ && move_ != Move::FollowingPointer) moveEndTimer_.start();
}

void ClockWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pointer = event->globalPosition().toPoint();
    switch (move_) {
    case Move::Pending:
        if (!(event->buttons() & Qt::LeftButton)) {
            move_ = Move::None;  // let go where the window did not see it
        } else if ((pointer - pressedAt_).manhattanLength() >=
                   QGuiApplication::styleHints()->startDragDistance()) {
            BeginMove(pointer);
        }
        break;
    case Move::FollowingPointer: PlaceAt(pointer - dragOffset_); break;
    case Move::None:
    case Move::ByWindowManager: break;
    }
}

void ClockWindow::mouseReleaseEvent(QMouseEvent* event) {
    // The left button belongs to the move, or taps the clock to stop what
    // rings; its release never works the panel.
    if (event->button() == Qt::LeftButton) {
        // The window sees the release only when the window manager had not
        // yet taken the pointer: its move would start with no button held.
        if (move_ == Move::ByWindowManager && windowManagerMove_) windowManagerMove_->Cancel();
        const bool followed = move_ == Move::FollowingPointer;
        const bool tapped = move_ == Move::Pending;
        move_ = Move::None;
        if (followed) {
            SettleUnkeptMove();
            KeepSettings();
        }
        if (tapped && !ending_) RunHandler([&] { Do(controls_.Tapped()); });
        return;
    }
    // Only these two work the panel: side buttons (back, forward...) do nothing.
    if (event->button() != Qt::RightButton && event->button() != Qt::MiddleButton) return;
    // The panel's zones are in frame pixels.
    const QPoint at = FramePointAt(event->position(), zoom_);
    if (!ending_) RunHandler([&] { Do(controls_.PanelClicked(at.x(), at.y())); });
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
    if (steps == 0 || ending_) return;
    RunHandler([&] { ChangeZoomBy(steps); });
    KeepSettings();
}

}  // namespace tokivu
