#include "app/clock_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstring>

#include "app/error_box.h"
#include "app/panel_zones.h"
#include "app/settings_file.h"
#include "app/virtual_keys.h"
#include "media/palette.h"
#include "media/qt_sound_backend.h"

namespace tokivu {

namespace {
std::string ExecutableFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

uint32_t MillisecondsSinceMidnightUtc() {
    return static_cast<uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}
}  // namespace

const QPolygon& TFMC::Hexagon() {
    static const QPolygon hexagon({{47, 0}, {142, 0}, {189, 81}, {141, 163}, {48, 163}, {0, 81}});
    return hexagon;
}

TFMC::TFMC(WindowSeams seams)
    : ExeDir(std::move(seams.ExeDir)),
      ownSound_(seams.Sound ? nullptr : std::make_unique<QtSoundBackend>()),
      seededByTest_(seams.Random != nullptr),
      canvas_(pictures_.Picture(PictureSlot::BackBuffer)),
      cues_(seams.Sound ? *seams.Sound : *ownSound_, State, ExeDir),
      clock_(State, pictures_, canvas_, cues_, seams.Time ? *seams.Time : ownTime_,
             seams.Random ? *seams.Random : ownRandom_),
      shown_(ClockWidth, ClockHeight, PictureStore::PixelFormat) {
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(ClockWidth, ClockHeight);
    // Every frame covers the whole window: never erase it, so it never flashes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    move(5, 7);
    shown_.fill(Qt::black);

    pictures_.SetPresenter([this](const QImage& picture) {
        std::memcpy(shown_.bits(), picture.constBits(), static_cast<size_t>(shown_.sizeInBytes()));
        update();
    });

    timer1_.setInterval(80);
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });
    timer1_.start();
}

TFMC::~TFMC() = default;

void TFMC::FormCreate() {
    if (!seededByTest_) ownRandom_ = SeededRandom(MillisecondsSinceMidnightUtc());
    if (ExeDir.empty()) ExeDir = ExecutableFolder();
    LoadSettings();
    // The 32-colour palette only matters on a display with a hardware colour
    // table; on a true-colour display selecting and realizing it changes nothing.
    pictures_.NewBuffer(PictureSlot::BackBuffer);
    pictures_.NewBuffer(PictureSlot::SceneBitmap);
    pictures_.LoadPicture("Z", PictureSlot::PanelBitmap);
    clock_.StartScenes();
    setMask(QRegion(Hexagon(), Qt::WindingFill));
    winId();  // the native window exists, shaped, before it is first shown
    cues_.LoadSound("PBC0", 0);
    cues_.LoadSound("PBC1", 1);
    cues_.PlayTicking();
    // The window stays hidden: the first tick shows it after drawing a frame.
}

void TFMC::FormDestroy() {
    SaveSettings();
    for (PictureSlot slot :
         {PictureSlot::BackBuffer, PictureSlot::SceneBitmap, PictureSlot::PanelBitmap,
          PictureSlot::FaceFrame1, PictureSlot::FaceFrame2, PictureSlot::FaceFrame3, PictureSlot::FaceFrame4})
        pictures_.ReleasePicture(slot);
    cues_.StopSound();
}

void TFMC::LoadSettings() {
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 640, 480);
    const StoredSettings s = tokivu::LoadSettings(ExeDir, screen.width(), screen.height());
    State.SoundOn = s.SoundOn;
    State.ColorMode = s.ColorMode;
    State.AnaMode = s.AnaMode;
    State.DigMode = s.DigMode;
    move(s.Left, s.Top);
}

void TFMC::SaveSettings() {
    StoredSettings s;
    s.SoundOn = State.SoundOn;
    s.ColorMode = State.ColorMode;
    s.AnaMode = State.AnaMode;
    s.DigMode = State.DigMode;
    s.Left = x();
    s.Top = y();
    tokivu::SaveSettings(ExeDir, s);
}

void TFMC::Timer1Timer() {
    if (clock_.Timer1Timer() && !isVisible()) show();
}

void TFMC::FormKeyDown(uint16_t key) {
    if (State.PanelShown) return;
    switch (key) {
    case VkShift: State.SceneTicks = SceneHeld; break;
    case VkLeft: State.PanLeft = true; break;
    case VkUp: State.PanUp = true; break;
    case VkRight: State.PanRight = true; break;
    case VkDown: State.PanDown = true; break;
    default: break;
    }
}

void TFMC::FormKeyUp(uint16_t key) {
    if (State.PanelShown) return;
    switch (key) {
    case VkCancel:
    case VkBack: clock_.ChangeScene(static_cast<uint8_t>(State.CurrentScene - 1)); break;
    case VkReturn: clock_.ChangeScene(static_cast<uint8_t>(State.CurrentScene + 1)); break;
    case VkShift: State.SceneTicks = 0; break;
    case VkSpace: State.PanX = State.PanY = 0; break;
    case VkLeft: State.PanLeft = false; break;
    case VkUp: State.PanUp = false; break;
    case VkRight: State.PanRight = false; break;
    case VkDown: State.PanDown = false; break;
    case VkC: State.ColorMode = WanderingColor; break;
    case VkF4: clock_.CountdownSkipMinutes(); break;
    case VkF5: clock_.CountdownSkipSeconds(); break;
    default: break;
    }
}

void TFMC::FormMouseUp(Qt::MouseButton button, int x, int y) {
    clock_.StopAlarm();
    if (button == Qt::LeftButton) return;
    if (!State.PanelShown) {
        // The release that opens the panel acts on no zone.
        State.PanelShown = true;
        pictures_.CopyToWindow(PictureSlot::PanelBitmap);
        return;
    }
    switch (PanelZoneAt(x, y)) {
    case PanelZone::End:
        cues_.PlayClick();
        Pause(ClickPause);
        if (closing_) return;
        closing_ = true;
        timer1_.stop();
        close();
        return;  // the panel stays on screen while the program closes
    case PanelZone::Sound:
        State.SoundOn = !State.SoundOn;
        ClickFeedback();
        break;
    case PanelZone::TimerMinus:
        clock_.CountdownDown();
        ClickFeedback();
        break;
    case PanelZone::TimerBell:
        clock_.CountdownTest();
        ClickFeedback();
        break;
    case PanelZone::TimerPlus:
        clock_.CountdownUp();
        ClickFeedback();
        break;
    case PanelZone::Analog:
        State.AnaMode = !State.AnaMode;
        ClickFeedback();
        break;
    case PanelZone::Digital:
        State.DigMode = !State.DigMode;
        ClickFeedback();
        break;
    case PanelZone::ColorBar:
        State.ColorMode = WanderingColor;
        ClickFeedback();
        break;
    case PanelZone::ColorArrow:
        State.ColorMode = static_cast<int8_t>(State.ColorMode + 1);
        if (State.ColorMode > MaxColorIndex) State.ColorMode = WanderingColor;
        ClickFeedback();
        break;
    case PanelZone::None: break;
    }
    // END pressed during the pause closes the program: leave its panel alone.
    if (closing_) return;
    State.PanelShown = false;
}

void TFMC::ClickFeedback() {
    cues_.PlayClick();
    Pause(ClickPause);
    if (closing_) return;  // the closing click must not be cut by the ticking
    cues_.PlayTicking();
}

void TFMC::Pause(int ms) {
    // Events go on being handled while we wait, a second panel click included;
    // a timer ends the wait instead of a busy loop.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void TFMC::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void TFMC::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = VirtualKeyOf(*event);
    RunHandler([&] { FormKeyDown(key); });
}

void TFMC::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats as release/press pairs: only the real release acts.
    if (event->isAutoRepeat()) return;
    const uint16_t key = VirtualKeyOf(*event);
    RunHandler([&] { FormKeyUp(key); });
}

void TFMC::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) HandleLeftButtonDown(event);
}

void TFMC::HandleLeftButtonDown(QMouseEvent* event) {
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // No window manager to move us: follow the mouse ourselves.
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TFMC::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void TFMC::mouseReleaseEvent(QMouseEvent* event) {
    // The left button belongs to the move; its release never works the panel.
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        return;
    }
    const QPoint at = event->position().toPoint();
    RunHandler([&] { FormMouseUp(event->button(), at.x(), at.y()); });
}

}  // namespace tokivu
