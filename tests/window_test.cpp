// The window on Qt's offscreen platform: creation and destruction, the panel
// and its zones, the keys, the error box.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/clock_window.h"
#include "app/error_box.h"
#include "tests/fakes.h"

namespace tokivu::test {
namespace {

struct Request {
    SoundImage Image;
    std::string Path;
    uint32_t Flags;
};

class RecordingBackend final : public SoundBackend {
public:
    std::vector<Request> Requests;
    void PlaySound(const SoundSource& sound, uint32_t flags) override {
        Requests.push_back({sound.Image, sound.Path, flags});
    }
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetErrorReporter([this](const std::string& m) { errors.push_back(m); });
    }
    void TearDown() override { SetErrorReporter(nullptr); }

    std::string ExeDir() const { return dir.path().toStdString() + "/"; }
    void WriteSettings(const char* text) {
        QFile f(dir.filePath(QStringLiteral("Tokivu.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A created window that has drawn its first frame.
    std::unique_ptr<TFMC> Start() {
        auto w = std::make_unique<TFMC>(WindowSeams{&time, &random, &sound, ExeDir()});
        w->Timer1().stop();  // the tests tick by hand
        w->FormCreate();
        w->Timer1Timer();
        return w;
    }
    void Release(TFMC& w, Qt::MouseButton button, int x, int y) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), button,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    void Key(TFMC& w, QEvent::Type type, int key, bool autoRepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(&w, &e);
    }
    void Press(TFMC& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Key(w, QEvent::KeyPress, key, false, modifiers);
        Key(w, QEvent::KeyRelease, key, false, modifiers);
    }

    QTemporaryDir dir;
    FixedTime time;
    ScriptedRandom random;
    RecordingBackend sound;
    std::vector<std::string> errors;
};

TEST_F(Window, HiddenUntilTheFirstTickThenShapedAndShowingSceneOne) {
    WriteSettings("[Tokivu]\nanaMode=0\ndigMode=0\n");
    TFMC w(WindowSeams{&time, &random, &sound, ExeDir()});
    w.Timer1().stop();
    w.FormCreate();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.mask(), QRegion(TFMC::Hexagon(), Qt::WindingFill));
    EXPECT_EQ(w.size(), QSize(189, 163));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.pos(), QPoint(5, 7));
    // Ticking starts while the window is still hidden.
    ASSERT_EQ(sound.Requests.size(), 1u);
    EXPECT_EQ(sound.Requests[0].Image, w.Sounds().Slot(0));
    EXPECT_EQ(sound.Requests[0].Flags, 15u);

    w.Timer1Timer();
    EXPECT_TRUE(w.isVisible());
    const QImage& scene = w.Pictures().Picture(PictureSlot::SceneBitmap);
    EXPECT_EQ(w.Shown(), scene.copy(360, 210, 189, 163));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Window, SettingsAreReadAtCreationAndWrittenAtDestruction) {
    WriteSettings("[Tokivu]\nsound=0\ncolor=4\nanaMode=0\ndigMode=1\nx_=40\ny_=50\n");
    auto w = Start();
    EXPECT_FALSE(w->State.SoundOn);
    EXPECT_EQ(w->State.ColorMode, 4);
    EXPECT_FALSE(w->State.AnaMode);
    EXPECT_EQ(w->pos(), QPoint(40, 50));
    EXPECT_TRUE(sound.Requests.empty());  // sound off: no ticking

    w->State.DigMode = false;
    w->move(60, 70);
    w->FormDestroy();
    ASSERT_FALSE(sound.Requests.empty());
    EXPECT_EQ(sound.Requests.back().Flags, 0u);  // everything stops
    EXPECT_EQ(sound.Requests.back().Image, nullptr);
    QFile f(dir.filePath(QStringLiteral("Tokivu.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "[Tokivu]\nsound=0\ncolor=4\nanaMode=0\ndigMode=0\nx_=60\ny_=70\n");
}

TEST_F(Window, ASettingsFileThatCannotBeWrittenIsReportedAndTheProgramStillEnds) {
    auto w = Start();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Tokivu.ini")));
    RunHandler([&] { w->FormDestroy(); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Tokivu.ini"), std::string::npos) << errors[0];
}

// One release on the open panel: what it does to the state and the sound.
struct ZoneCase {
    int X, Y;
    const char* Zone;
    std::function<void(TFMC&)> Expect;
    std::vector<uint32_t> Requests;  // flags of the sound requests it makes
};

TEST_F(Window, PanelZonesOnAndJustOffEveryBound) {
    auto nothing = [](TFMC& w) {
        EXPECT_TRUE(w.State.SoundOn);
        EXPECT_TRUE(w.State.AnaMode);
        EXPECT_TRUE(w.State.DigMode);
        EXPECT_EQ(w.State.ColorMode, -1);
        EXPECT_EQ(w.State.TimerMinutes, 10);
        EXPECT_EQ(w.State.LastSecond, 20);
    };
    auto soundOff = [](TFMC& w) { EXPECT_FALSE(w.State.SoundOn); };
    auto down = [](TFMC& w) {
        EXPECT_EQ(w.State.TimerMinutes, 5);
        EXPECT_EQ(w.State.TimerSeconds, 9);
        EXPECT_EQ(w.State.LastSecond, 20);
    };
    auto bell = [](TFMC& w) {
        EXPECT_EQ(w.State.TimerSeconds, 5);
        EXPECT_EQ(w.State.LastSecond, 60);
    };
    auto up = [](TFMC& w) {
        EXPECT_EQ(w.State.TimerMinutes, 15);
        EXPECT_EQ(w.State.LastSecond, 60);
    };
    auto ana = [](TFMC& w) { EXPECT_FALSE(w.State.AnaMode); };
    auto dig = [](TFMC& w) { EXPECT_FALSE(w.State.DigMode); };
    auto wander = [](TFMC& w) { EXPECT_EQ(w.State.ColorMode, -1); };
    auto next = [](TFMC& w) { EXPECT_EQ(w.State.ColorMode, 0); };
    const std::vector<uint32_t> feedback{7, 15}, silent{};
    const ZoneCase cases[] = {
        {104, 10, "left of END", nothing, silent},
        {127, 10, "right of END", nothing, silent},
        {110, 3, "above END", nothing, silent},
        {110, 21, "below END", nothing, silent},
        {92, 23, "SOUND corner", soundOff, {7}},
        {140, 38, "SOUND corner", soundOff, {7}},
        {91, 30, "left of SOUND", nothing, silent},
        {75, 42, "minus corner", down, feedback},
        {74, 50, "left of minus", nothing, silent},
        {101, 62, "bell corner", bell, feedback},
        {131, 42, "bell corner", bell, feedback},
        {132, 62, "plus corner", up, feedback},
        {159, 50, "right of plus", nothing, silent},
        {100, 63, "below the timer row", nothing, silent},
        {94, 80, "logo", nothing, silent},
        {50, 95, "hint", nothing, silent},
        {89, 105, "ANALOG corner", ana, feedback},
        {131, 122, "ANALOG corner", ana, feedback},
        {88, 110, "left of ANALOG", nothing, silent},
        {100, 126, "DIGITAL corner", dig, feedback},
        {140, 140, "DIGITAL corner", dig, feedback},
        {120, 141, "below DIGITAL", nothing, silent},
        {95, 147, "COLOR bar corner", wander, feedback},
        {118, 160, "COLOR bar corner", wander, feedback},
        {119, 150, "between bar and arrow", nothing, silent},
        {120, 147, "arrow corner", next, feedback},
        {136, 160, "arrow corner", next, feedback},
        {137, 150, "right of arrow", nothing, silent},
        {120, 161, "below COLOR", nothing, silent},
        {2, 2, "outside the hexagon", nothing, silent},
    };
    for (const ZoneCase& c : cases) {
        sound.Requests.clear();
        auto w = Start();
        w->State.TimerMinutes = 10;  // a running countdown
        w->State.TimerSeconds = 30;
        w->State.LastSecond = 20;
        sound.Requests.clear();
        Release(*w, Qt::RightButton, c.X, c.Y);  // opens the panel, acts on nothing
        ASSERT_TRUE(w->State.PanelShown);
        EXPECT_EQ(w->Shown(), w->Pictures().Picture(PictureSlot::PanelBitmap));
        EXPECT_TRUE(sound.Requests.empty());
        Release(*w, Qt::MiddleButton, c.X, c.Y);
        SCOPED_TRACE(c.Zone);
        c.Expect(*w);
        EXPECT_FALSE(w->State.PanelShown);
        std::vector<uint32_t> flags;
        for (const Request& r : sound.Requests) flags.push_back(r.Flags);
        EXPECT_EQ(flags, c.Requests);
    }
}

TEST_F(Window, EndClicksPausesStopsTheTimerAndClosesLeavingThePanel) {
    for (const QPoint at : {QPoint(105, 4), QPoint(126, 20)}) {
        auto w = Start();
        w->Timer1().start();
        Release(*w, Qt::RightButton, 10, 80);
        sound.Requests.clear();
        Release(*w, Qt::RightButton, at.x(), at.y());
        EXPECT_FALSE(w->Timer1().isActive());
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(w->State.PanelShown);
        ASSERT_EQ(sound.Requests.size(), 1u);
        EXPECT_EQ(sound.Requests[0].Flags, 7u);
        w->FormDestroy();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Tokivu.ini"))));
    }
}

TEST_F(Window, ColorArrowStepsThroughTheWanderingColourAndTheTen) {
    auto w = Start();
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        Release(*w, Qt::RightButton, 10, 80);
        Release(*w, Qt::RightButton, 128, 152);
        seen.push_back(w->State.ColorMode);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 0}));
}

TEST_F(Window, ASecondReleaseDuringThePauseActsAtOnce) {
    auto w = Start();
    Release(*w, Qt::RightButton, 10, 80);
    sound.Requests.clear();
    QTimer::singleShot(10, w.get(), [&] { Release(*w, Qt::RightButton, 100, 30); });  // SOUND
    Release(*w, Qt::RightButton, 110, 112);  // ANALOG, then its pause
    EXPECT_FALSE(w->State.AnaMode);
    EXPECT_FALSE(w->State.SoundOn);
    EXPECT_FALSE(w->State.PanelShown);
    std::vector<uint32_t> flags;
    for (const Request& r : sound.Requests) flags.push_back(r.Flags);
    EXPECT_EQ(flags, (std::vector<uint32_t>{7, 7}));  // sound is off when both pauses end
}

TEST_F(Window, EndDuringAnotherZonesPauseIsNotUndone) {
    auto w = Start();
    Release(*w, Qt::RightButton, 10, 80);
    sound.Requests.clear();
    QTimer::singleShot(10, w.get(), [&] { Release(*w, Qt::RightButton, 115, 12); });  // END
    Release(*w, Qt::RightButton, 110, 112);                                           // ANALOG
    EXPECT_TRUE(w->State.PanelShown);
    EXPECT_FALSE(w->Timer1().isActive());
    ASSERT_EQ(sound.Requests.size(), 2u);
    EXPECT_EQ(sound.Requests.back().Flags, 7u);  // the closing click is not cut by the ticking
}

TEST_F(Window, AnyRightOrMiddleReleaseStopsTheAlarmAndOpensThePanelTheLeftNever) {
    auto w = Start();
    w->State.LastSecond = CountdownRinging;
    Release(*w, Qt::LeftButton, 90, 80);
    EXPECT_EQ(w->State.LastSecond, CountdownRinging);
    EXPECT_FALSE(w->State.PanelShown);
    sound.Requests.clear();
    Release(*w, Qt::RightButton, 90, 80);
    EXPECT_EQ(w->State.LastSecond, CountdownIdle);
    EXPECT_TRUE(w->State.PanelShown);
    ASSERT_EQ(sound.Requests.size(), 2u);
    EXPECT_EQ(sound.Requests[0].Flags, 0u);
    EXPECT_EQ(sound.Requests[1].Flags, 15u);
}

TEST_F(Window, KeysByTheEventsThatReachTheWidget) {
    auto w = Start();
    ClockState& s = w->State;
    Press(*w, Qt::Key_Return);
    EXPECT_EQ(s.CurrentScene, 2);
    Press(*w, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(s.CurrentScene, 3);
    Press(*w, Qt::Key_Backspace);
    Press(*w, Qt::Key_Pause, Qt::ControlModifier);  // Ctrl+Break
    EXPECT_EQ(s.CurrentScene, 1);
    Press(*w, Qt::Key_Backspace);
    EXPECT_EQ(s.CurrentScene, 16);

    // Holding Enter: auto-repeat pairs do nothing, the real release changes once.
    Key(*w, QEvent::KeyPress, Qt::Key_Return);
    for (int i = 0; i < 5; ++i) {
        Key(*w, QEvent::KeyRelease, Qt::Key_Return, true);
        Key(*w, QEvent::KeyPress, Qt::Key_Return, true);
    }
    EXPECT_EQ(s.CurrentScene, 16);
    Key(*w, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(s.CurrentScene, 1);

    // Holding Left and Shift: the flag stays set through the pairs.
    Key(*w, QEvent::KeyPress, Qt::Key_Left);
    Key(*w, QEvent::KeyPress, Qt::Key_Shift);
    for (int i = 0; i < 5; ++i) {
        Key(*w, QEvent::KeyRelease, Qt::Key_Left, true);
        Key(*w, QEvent::KeyPress, Qt::Key_Left, true);
        Key(*w, QEvent::KeyRelease, Qt::Key_Shift, true);
        Key(*w, QEvent::KeyPress, Qt::Key_Shift, true);
        EXPECT_TRUE(s.PanLeft);
        EXPECT_EQ(s.SceneTicks, -1);
    }
    // A scene change during the hold ends it.
    Press(*w, Qt::Key_Return);
    EXPECT_EQ(s.SceneTicks, 0);
    Key(*w, QEvent::KeyRelease, Qt::Key_Left);
    Key(*w, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(s.PanLeft);
    EXPECT_EQ(s.SceneTicks, 0);

    for (int key : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) {
        Key(*w, QEvent::KeyPress, key);
        EXPECT_TRUE(s.PanUp || s.PanRight || s.PanDown);
        Key(*w, QEvent::KeyRelease, key);
    }
    EXPECT_FALSE(s.PanUp || s.PanRight || s.PanDown);

    s.PanX = 40;
    s.PanY = -9;
    Press(*w, Qt::Key_Space);
    EXPECT_EQ(s.PanX, 0);
    EXPECT_EQ(s.PanY, 0);
    s.ColorMode = 5;
    Key(*w, QEvent::KeyPress, Qt::Key_C, false, Qt::ShiftModifier);
    Key(*w, QEvent::KeyRelease, Qt::Key_C, false, Qt::ShiftModifier);
    EXPECT_EQ(s.ColorMode, -1);
    s.TimerMinutes = 12;
    s.TimerSeconds = 45;
    Press(*w, Qt::Key_F4);
    EXPECT_EQ(s.TimerMinutes, 0);
    EXPECT_EQ(s.TimerSeconds, 45);
    Press(*w, Qt::Key_F5);
    EXPECT_EQ(s.TimerSeconds, 3);
    Press(*w, Qt::Key_A);  // not a command
    EXPECT_TRUE(errors.empty());
}

TEST_F(Window, KeysAreIgnoredWhileThePanelIsShown) {
    auto w = Start();
    ClockState& s = w->State;
    Key(*w, QEvent::KeyPress, Qt::Key_Right);
    Release(*w, Qt::RightButton, 10, 80);
    ASSERT_TRUE(s.PanelShown);
    Key(*w, QEvent::KeyRelease, Qt::Key_Right);
    Key(*w, QEvent::KeyPress, Qt::Key_Shift);
    Press(*w, Qt::Key_Return);
    EXPECT_TRUE(s.PanRight);  // still panning once the panel closes
    EXPECT_EQ(s.SceneTicks, 1);
    EXPECT_EQ(s.CurrentScene, 1);
}

}  // namespace
}  // namespace tokivu::test
