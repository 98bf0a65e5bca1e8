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

#include "settings/settings_file.h"
#include "tests/clock_window_probe.h"
#include "tests/fakes.h"
#include "window/error_box.h"
#include "window/zoom_geometry.h"

namespace tokivu::test {
namespace {

using Intent = RecordingBackend::Intent;

// Each test gets a fresh temporary folder as the settings folder, plus fake time, random and sound
// objects handed to the window through WindowSeams. A list collects every reported error. TearDown
// sets the reporter back to null because the lambda holds this fixture, which is gone once the
// test ends.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetErrorReporter([this](const std::string& m) { errors.push_back(m); });
    }
    void TearDown() override { SetErrorReporter(nullptr); }

    // The trailing slash lets the folder be joined straight to a file name; the window reads and
    // writes Tokivu.ini in it.
    std::string SettingsFolder() const { return dir.path().toStdString() + "/"; }
    // ASSERT_TRUE here returns only from this helper, so a failed open is reported but the calling
    // test goes on.
    void WriteSettings(const char* text) {
        QFile f(dir.filePath(QStringLiteral("Tokivu.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A created window that has drawn its first frame.
    std::unique_ptr<ClockWindow> Start() {
        auto w = std::make_unique<ClockWindow>(WindowSeams{&time, &random, &sound, SettingsFolder()});
        ClockWindowProbe(*w).TickTimer().stop();  // the tests tick by hand
        w->Start();
        // The first Tick is what shows the window (see the first test), so a started window is
        // visible and has drawn a frame.
        ClockWindowProbe(*w).Tick();
        return w;
    }
    // Only a release is sent, with no press before it; the tests show releases alone open the
    // panel, act on zones and stop the alarm.
    void Release(ClockWindow& w, Qt::MouseButton button, int x, int y) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), button,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    // A drag with the left button by dx dy from window point 90 40, as the
    // user makes it.
    void Drag(ClockWindow& w, int dx, int dy) {
        // The press and release use fixed global points, while each move is mapped back with
        // mapFromGlobal. The window follows the drag, so its local coordinates shift between
        // moves.
        const QPointF at(90, 40);
        const QPointF global = w.mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        for (int step = 1; step <= 4; ++step) {
            // These are quarter steps in floating point: a 20,20 drag moves by 5, 10, 15 and 20 on
            // each axis.
            const QPointF to = global + QPointF(dx * step / 4.0, dy * step / 4.0);
            QMouseEvent move(QEvent::MouseMove, w.mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&w, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, w.mapFromGlobal(global + QPointF(dx, dy)),
                            global + QPointF(dx, dy), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &release);
    }
    // angle is the vertical angleDelta. Qt counts 120 per wheel notch, so 60 is half a notch and
    // -360 is three notches down.
    void Wheel(ClockWindow& w, int angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent e(QPointF(20, 20), w.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
    }
    // This is empty when the file cannot be opened, for instance when it is absent or a folder has
    // that name.
    std::string SettingsText() {
        QFile f(dir.filePath(QStringLiteral("Tokivu.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // The event carries no text; autoRepeat marks the extra release and press pairs that a held
    // key produces.
    void Key(ClockWindow& w, QEvent::Type type, int key, bool autoRepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(&w, &e);
    }
    void Press(ClockWindow& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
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
    // anaMode=0 and digMode=0 turn off the hands and the readouts, so the first frame can equal
    // the bare scene crop.
    WriteSettings("[Tokivu]\nanaMode=0\ndigMode=0\n");
    ClockWindow w(WindowSeams{&time, &random, &sound, SettingsFolder()});
    ClockWindowProbe(w).TickTimer().stop();
    w.Start();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.mask(), QRegion(ClockWindow::Hexagon(), Qt::WindingFill));
    EXPECT_EQ(w.size(), QSize(189, 163));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // 5,7 is the position that stored settings start with when the file has no x_ and y_.
    EXPECT_EQ(w.pos(), QPoint(5, 7));
    // Ticking starts while the window is still hidden.
    ASSERT_EQ(sound.Requests.size(), 1u);
    // The ticking loop is the sound held in slot 0 of the window's sound store.
    EXPECT_EQ(sound.Requests[0].Sound.Image, ClockWindowProbe(w).Sounds().Slot(0));
    EXPECT_EQ(sound.Requests[0].What, Intent::Loop);

    // Here, with no Start helper, this is the first Tick. The shown frame is the 189 by 163 part
    // of the scene bitmap at 360,210, in the store's pixel format.
    ClockWindowProbe(w).Tick();
    EXPECT_TRUE(w.isVisible());
    const QImage& scene = ClockWindowProbe(w).Pictures().Picture(PictureSlot::SceneBitmap);
    EXPECT_EQ(ClockWindowProbe(w).Shown(),
              scene.copy(360, 210, 189, 163).convertToFormat(PictureStore::PixelFormat));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Window, SettingsAreReadAtCreationAndWrittenAtDestruction) {
    WriteSettings("[Tokivu]\nsound=0\ncolor=4\nanaMode=0\ndigMode=1\nx_=40\ny_=50\n");
    auto w = Start();
    EXPECT_FALSE(ClockWindowProbe(*w).Sounds().SoundOn());
    EXPECT_EQ(w->Core().Dial().ColorMode(), 4);
    EXPECT_FALSE(w->Core().Dial().ShowHands());
    EXPECT_EQ(w->pos(), QPoint(40, 50));
    EXPECT_TRUE(sound.Requests.empty());  // sound off: no ticking

    // This change is why the saved file ends with digMode=0, though the file was read with
    // digMode=1.
    w->Core().Dial().SetShowReadouts(false);
    // A place the window manager chose is not kept; one the user dragged it to is.
    w->move(300, 300);
    // KeepSettings after a move made by code still writes the position read at creation.
    w->KeepSettings();
    EXPECT_NE(SettingsText().find("x_=40\ny_=50"), std::string::npos) << SettingsText();
    w->move(40, 50);
    // A drag by 20,20 from 40,50 ends at 60,70, and that is the position SaveAndStop writes.
    Drag(*w, 20, 20);
    EXPECT_EQ(w->pos(), QPoint(60, 70));
    w->SaveAndStop();
    ASSERT_FALSE(sound.Requests.empty());
    EXPECT_EQ(sound.Requests.back().What, Intent::Stop);  // everything stops
    QFile f(dir.filePath(QStringLiteral("Tokivu.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared, so a missing, extra or reordered key fails the test.
    EXPECT_EQ(f.readAll().toStdString(), "[Tokivu]\nsound=0\ncolor=4\nanaMode=0\ndigMode=0\nx_=60\ny_=70\n");
}

TEST_F(Window, ASettingsFileThatCannotBeWrittenIsReportedOnceWhileRunningAndAgainAtTheEnd) {
    auto w = Start();
    // A folder named Tokivu.ini makes every write of the settings file fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Tokivu.ini")));
    // Each round opens the panel with a release at 10,80 and toggles ANALOG, which is a setting.
    // That gives three failed saves in a row.
    for (int i = 0; i < 3; ++i) {
        Release(*w, Qt::RightButton, 10, 80);
        Release(*w, Qt::RightButton, 110, 112);  // ANALOG
        ClockWindowProbe(*w).WaitForClickPauses();
    }
    // Three failed saves produce one message, and the message names the file.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Tokivu.ini"), std::string::npos) << errors[0];
    sound.Requests.clear();
    // At the end the failure is thrown as SettingsWriteError instead of going to the reporter.
    EXPECT_THROW(w->SaveAndStop(), SettingsWriteError);
    ASSERT_EQ(sound.Requests.size(), 1u);  // the sound stops all the same
    EXPECT_EQ(sound.Requests[0].What, Intent::Stop);
}

// Where each zone lies is PanelZoneAt's; what the window makes of a release
// on the open panel: the state, the sound, and a save only for a setting.
TEST_F(Window, ASecondReleaseActsOnTheZoneUnderIt) {
    // This is the state RunFrom(10, 30, 20) leaves, alongside the defaults: sound on, the
    // wandering colour -1, 10 minutes and last counted second 20. A zone that acts on nothing must
    // leave all of it.
    auto nothing = [](ClockWindow& w) {
        EXPECT_TRUE(ClockWindowProbe(w).Sounds().SoundOn());
        EXPECT_EQ(w.Core().Dial().ColorMode(), -1);
        EXPECT_EQ(w.Core().Countdown().Minutes(), 10);
        EXPECT_EQ(w.Core().Countdown().LastCountedSecond(), 20);
    };
    auto soundOff = [](ClockWindow& w) { EXPECT_FALSE(ClockWindowProbe(w).Sounds().SoundOn()); };
    // The plus zone raises the running 10 minutes to 15 and arms the countdown.
    auto up = [](ClockWindow& w) {
        EXPECT_EQ(w.Core().Countdown().Minutes(), 15);
        EXPECT_EQ(w.Core().Countdown().Phase(), CountdownPhase::Armed);
    };
    auto wander = [](ClockWindow& w) { EXPECT_EQ(w.Core().Dial().ColorMode(), -1); };
    auto next = [](ClockWindow& w) { EXPECT_EQ(w.Core().Dial().ColorMode(), 0); };
    // The feedback is a click followed by the ticking loop starting again.
    const std::vector<Intent> feedback{Intent::Once, Intent::Loop}, silent{};
    const struct {
        int X, Y;
        const char* Zone;
        std::function<void(ClockWindow&)> Expect;
        std::vector<Intent> Requests;  // the sound requests it makes
        bool Saved;                    // a setting changed: saved at once
    } cases[] = {
        {140, 38, "SOUND", soundOff, {Intent::Once}, true},
        {132, 62, "plus", up, feedback, false},  // the countdown is no setting
        // The clock starts with the wandering colour: no change to save.
        {95, 147, "COLOR bar", wander, feedback, false},
        {136, 160, "COLOR arrow", next, feedback, true},
        {119, 150, "between bar and arrow", nothing, silent, false},
        {2, 2, "outside the hexagon", nothing, silent, false},
    };
    for (const auto& c : cases) {
        // Removing the file first lets its existence afterwards show whether this release saved.
        QFile::remove(dir.filePath(QStringLiteral("Tokivu.ini")));
        sound.Requests.clear();
        auto w = Start();
        w->Core().Countdown().RunFrom(10, 30, 20);  // a running countdown
        // Clearing again drops whatever RunFrom requested, so only the requests made by the panel
        // are compared.
        sound.Requests.clear();
        Release(*w, Qt::RightButton, c.X, c.Y);  // opens the panel, acts on nothing
        ASSERT_TRUE(w->Core().PanelShown());
        EXPECT_EQ(ClockWindowProbe(*w).Shown(),
                  ClockWindowProbe(*w).Pictures().Picture(PictureSlot::PanelBitmap));
        EXPECT_TRUE(sound.Requests.empty());
        // The second release uses the middle button, which acts on zones just as the right one
        // does.
        Release(*w, Qt::MiddleButton, c.X, c.Y);
        ClockWindowProbe(*w).WaitForClickPauses();
        SCOPED_TRACE(c.Zone);
        c.Expect(*w);
        // Every case, even a release outside the hexagon, closes the panel.
        EXPECT_FALSE(w->Core().PanelShown());
        EXPECT_EQ(sound.Intents(), c.Requests);
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("Tokivu.ini"))), c.Saved);
    }
}

TEST_F(Window, EndClicksPausesStopsTheTimerAndClosesLeavingThePanel) {
    // Both points lie inside END, one near each of its ends.
    for (const QPoint at : {QPoint(105, 4), QPoint(126, 20)}) {
        auto w = Start();
        // Start stopped the timer, so it is started again here to let the test see END stop it.
        ClockWindowProbe(*w).TickTimer().start();
        Release(*w, Qt::RightButton, 10, 80);
        sound.Requests.clear();
        Release(*w, Qt::RightButton, at.x(), at.y());
        EXPECT_FALSE(ClockWindowProbe(*w).TickTimer().isActive());
        EXPECT_TRUE(w->isVisible());  // until the click has been heard
        // The window hides only once the click pause has passed, and the panel stays shown behind
        // it.
        ClockWindowProbe(*w).WaitForClickPauses();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(w->Core().PanelShown());
        ASSERT_EQ(sound.Requests.size(), 1u);
        EXPECT_EQ(sound.Requests[0].What, Intent::Once);
        // Nothing was changed, yet the settings file is still written.
        w->SaveAndStop();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Tokivu.ini"))));
    }
}

TEST_F(Window, ColorArrowStepsThroughTheWanderingColourAndTheTen) {
    auto w = Start();
    std::vector<int> seen;
    // Twelve arrow clicks starting from -1 give 0 to 9, then -1, then 0 again.
    for (int i = 0; i < 12; ++i) {
        Release(*w, Qt::RightButton, 10, 80);
        Release(*w, Qt::RightButton, 128, 152);
        ClockWindowProbe(*w).WaitForClickPauses();
        seen.push_back(w->Core().Dial().ColorMode());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 0}));
}

TEST_F(Window, ASecondReleaseDuringThePauseActsAtOnce) {
    auto w = Start();
    Release(*w, Qt::RightButton, 10, 80);
    sound.Requests.clear();
    // ANALOG starts a click pause. SOUND, released during that pause, takes effect at once rather
    // than waiting.
    Release(*w, Qt::RightButton, 110, 112);  // ANALOG, then its pause
    EXPECT_TRUE(w->Core().PanelShown());     // while its click is heard
    Release(*w, Qt::RightButton, 100, 30);   // SOUND
    EXPECT_FALSE(ClockWindowProbe(*w).Sounds().SoundOn());
    ClockWindowProbe(*w).WaitForClickPauses();
    EXPECT_FALSE(w->Core().Dial().ShowHands());
    EXPECT_FALSE(ClockWindowProbe(*w).Sounds().SoundOn());
    EXPECT_FALSE(w->Core().PanelShown());
    // Sound is off when both pauses end.
    EXPECT_EQ(sound.Intents(), (std::vector{Intent::Once, Intent::Once}));
}

TEST_F(Window, EndDuringAnotherZonesPauseIsNotUndone) {
    auto w = Start();
    Release(*w, Qt::RightButton, 10, 80);
    sound.Requests.clear();
    Release(*w, Qt::RightButton, 110, 112);  // ANALOG
    // When the ANALOG pause ends it must not reopen or restart what END stopped: the panel stays
    // and the timer stays off.
    Release(*w, Qt::RightButton, 115, 12);   // END during its pause
    ClockWindowProbe(*w).WaitForClickPauses();
    EXPECT_TRUE(w->Core().PanelShown());
    EXPECT_FALSE(ClockWindowProbe(*w).TickTimer().isActive());
    ASSERT_EQ(sound.Requests.size(), 2u);
    EXPECT_EQ(sound.Requests.back().What, Intent::Once);  // the closing click is not cut by the ticking
}

TEST_F(Window, AnyRightOrMiddleReleaseStopsTheAlarmAndOpensThePanelTheLeftNever) {
    auto w = Start();
    w->Core().Countdown().RunFrom(0, 0, 20);
    w->Core().Countdown().CountSecond(21);
    ASSERT_EQ(w->Core().Countdown().Phase(), CountdownPhase::Ringing);
    // A left release at the same point neither silences the alarm nor opens the panel.
    Release(*w, Qt::LeftButton, 90, 80);
    EXPECT_EQ(w->Core().Countdown().Phase(), CountdownPhase::Ringing);
    EXPECT_FALSE(w->Core().PanelShown());
    sound.Requests.clear();
    Release(*w, Qt::RightButton, 90, 80);
    EXPECT_EQ(w->Core().Countdown().Phase(), CountdownPhase::Idle);
    EXPECT_TRUE(w->Core().PanelShown());
    // The alarm is stopped first, and then the ticking loop starts again.
    ASSERT_EQ(sound.Requests.size(), 2u);
    EXPECT_EQ(sound.Requests[0].What, Intent::Stop);
    EXPECT_EQ(sound.Requests[1].What, Intent::Loop);
}

// What each command means is ClockControls' (clock_controls_test); here: key
// events reach it, held keys repeat without acting, and releases act.
TEST_F(Window, KeysByTheEventsThatReachTheWidget) {
    auto w = Start();
    SceneView& view = w->Core().Scenes();
    // Return goes to scene 2, keypad Enter to 3, and Ctrl+Pause back to 2.
    Press(*w, Qt::Key_Return);
    EXPECT_EQ(view.Scene(), 2);
    Press(*w, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view.Scene(), 3);
    Press(*w, Qt::Key_Pause, Qt::ControlModifier);  // Ctrl+Break
    EXPECT_EQ(view.Scene(), 2);

    // Holding Enter: auto-repeat pairs do nothing, the real release changes once.
    Key(*w, QEvent::KeyPress, Qt::Key_Return);
    for (int i = 0; i < 5; ++i) {
        Key(*w, QEvent::KeyRelease, Qt::Key_Return, true);
        Key(*w, QEvent::KeyPress, Qt::Key_Return, true);
    }
    EXPECT_EQ(view.Scene(), 2);
    Key(*w, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(view.Scene(), 3);

    // Holding Left and Shift: panning and the hold last through the pairs.
    Key(*w, QEvent::KeyPress, Qt::Key_Left);
    // The repeated releases of Left and Shift end neither the panning nor the hold.
    Key(*w, QEvent::KeyPress, Qt::Key_Shift);
    for (int i = 0; i < 5; ++i) {
        Key(*w, QEvent::KeyRelease, Qt::Key_Left, true);
        Key(*w, QEvent::KeyPress, Qt::Key_Left, true);
        Key(*w, QEvent::KeyRelease, Qt::Key_Shift, true);
        Key(*w, QEvent::KeyPress, Qt::Key_Shift, true);
        EXPECT_TRUE(view.Panning(PanDirection::Left));
        EXPECT_TRUE(view.Held());
    }
    Key(*w, QEvent::KeyRelease, Qt::Key_Left);
    Key(*w, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(view.Panning(PanDirection::Left));
    EXPECT_FALSE(view.Held());
    // A key that is not a command reports no error.
    Press(*w, Qt::Key_A);  // not a command
    EXPECT_TRUE(errors.empty());
}

TEST_F(Window, KeysAreIgnoredWhileThePanelIsShown) {
    auto w = Start();
    SceneView& view = w->Core().Scenes();
    // Right is pressed before the panel opens and released while it shows. That release is
    // ignored, so the panning continues.
    Key(*w, QEvent::KeyPress, Qt::Key_Right);
    Release(*w, Qt::RightButton, 10, 80);
    ASSERT_TRUE(w->Core().PanelShown());
    Key(*w, QEvent::KeyRelease, Qt::Key_Right);
    Key(*w, QEvent::KeyPress, Qt::Key_Shift);
    // Shift and Return are ignored too, so the scene stays 1 and only the tick from Start is
    // counted in it.
    Press(*w, Qt::Key_Return);
    EXPECT_TRUE(view.Panning(PanDirection::Right));  // still panning once the panel closes
    EXPECT_EQ(view.TicksInScene(), 1);
    EXPECT_EQ(view.Scene(), 1);
}

TEST_F(Window, AtZoomTwoTheFrameShapeAndZonesAreDoubled) {
    WriteSettings("[Tokivu]\nanaMode=0\ndigMode=0\nzoom=2\n");
    auto w = Start();
    EXPECT_EQ(ClockWindowProbe(*w).Zoom(), 2);
    EXPECT_EQ(w->size(), QSize(378, 326));
    EXPECT_EQ(w->mask(), ZoomedRegion(QRegion(ClockWindow::Hexagon(), Qt::WindingFill), 2));
    // The grabbed window is compared pixel by pixel with the shown frame, each frame pixel
    // covering a 2 by 2 block.
    const QImage drawn = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(378, 326));
    int wrong = 0;
    for (int y = 0; y < 326; ++y)
        for (int x = 0; x < 378; ++x)
            wrong += drawn.pixel(x, y) != ClockWindowProbe(*w).Shown().pixel(x / 2, y / 2);
    EXPECT_EQ(wrong, 0);

    // END is frame x 105 to 126: window x 209 is frame 104.5, outside it.
    Release(*w, Qt::RightButton, 20, 160);
    Release(*w, Qt::RightButton, 209, 20);
    EXPECT_FALSE(w->Core().PanelShown());  // closed, acting on nothing
    // Window point 20,160 is frame point 10,80, the same point that opens the panel at zoom 1.
    Release(*w, Qt::RightButton, 20, 160);
    sound.Requests.clear();
    // 210,41 floors to frame point 105,20, which is inside END.
    Release(*w, Qt::RightButton, 210, 41);
    EXPECT_TRUE(w->Core().PanelShown());  // END leaves the panel while the program closes
    ASSERT_EQ(sound.Requests.size(), 1u);
    EXPECT_EQ(sound.Requests[0].What, Intent::Once);  // the closing click
}

TEST_F(Window, ZoomKeysAndCtrlWheelChangeTheZoomWhichIsSavedOnlyThen) {
    WriteSettings("[Tokivu]\nx_=300\ny_=200\n");
    auto w = Start();
    ASSERT_EQ(ClockWindowProbe(*w).Zoom(), 1);  // 96 dpi
    ClockWindowProbe(*w).SaveNow();
    // With no zoom chosen, the saved file keeps the x_ and y_ it read in their place, adds the
    // other defaults after them, and has no zoom key.
    EXPECT_EQ(SettingsText(), "[Tokivu]\nx_=300\ny_=200\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\n");
    Press(*w, Qt::Key_Minus);  // already the smallest: no change, nothing to keep
    ClockWindowProbe(*w).SaveNow();
    EXPECT_EQ(SettingsText().find("zoom"), std::string::npos);

    // Each step starts from the zoom the previous one left. Keys and Ctrl+wheel move by one within
    // 1 to 4, and a wheel without Ctrl does nothing. Wheel deltas add up, so two half notches make
    // one step, and -360 from 3 stops at 1.
    const struct {
        const char* What;
        std::function<void()> Do;
        int Zoom;
    } steps[] = {
        {"plus", [&] { Press(*w, Qt::Key_Plus, Qt::ShiftModifier); }, 2},
        {"equal", [&] { Press(*w, Qt::Key_Equal); }, 3},
        {"keypad plus", [&] { Press(*w, Qt::Key_Plus, Qt::KeypadModifier); }, 4},
        {"plus at the largest", [&] { Press(*w, Qt::Key_Plus); }, 4},
        {"keypad minus", [&] { Press(*w, Qt::Key_Minus, Qt::KeypadModifier); }, 3},
        {"wheel alone", [&] { Wheel(*w, -120, Qt::NoModifier); }, 3},
        {"Ctrl+wheel down", [&] { Wheel(*w, -120, Qt::ControlModifier); }, 2},
        {"half a notch", [&] { Wheel(*w, 60, Qt::ControlModifier); }, 2},
        {"the other half", [&] { Wheel(*w, 60, Qt::ControlModifier); }, 3},
        {"three notches at once", [&] { Wheel(*w, -360, Qt::ControlModifier); }, 1},
        {"over the panel",
         [&] {
             // Unlike the other keys, the zoom keys still act while the panel is shown.
             Release(*w, Qt::RightButton, 10, 80);
             Press(*w, Qt::Key_Plus);
         },
         2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.What);
        step.Do();
        EXPECT_EQ(ClockWindowProbe(*w).Zoom(), step.Zoom);
        EXPECT_EQ(w->size(), QSize(189, 163) * step.Zoom);
    }
    EXPECT_EQ(ClockWindowProbe(*w).Shown(),
              ClockWindowProbe(*w).Pictures().Picture(PictureSlot::PanelBitmap));
    // The centre stays where it was: 394.5, 281.5 at zoom 1.
    EXPECT_EQ(w->geometry(), QRect(205, 118, 378, 326));
    // The top-left is the floored centre minus half the new size: 394 - 189 = 205 and 281 - 163 =
    // 118. Those are the values saved as x_ and y_.
    ClockWindowProbe(*w).SaveNow();
    EXPECT_NE(SettingsText().find("\nzoom=2\n"), std::string::npos) << SettingsText();
    EXPECT_NE(SettingsText().find("\nx_=205\ny_=118\n"), std::string::npos) << SettingsText();
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tokivu::test
