// Keys to commands, with the key codes and keysyms X11 really sends.
#include <gtest/gtest.h>
#include <QKeyEvent>

#include "window/key_commands.h"

namespace tokivu {
namespace {

// Each case is one key press as X11 reports it: Qt's key and modifiers, then the X11 key code and
// keysym, and the command expected.
TEST(CommandForKey, AsX11SendsThem) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 x11KeyCode, keysym;
        Command expected;
    };
    // Together the cases pin down the matching. Key code 127 gives PreviousScene with Control and
    // the Break keysym, but None as Pause. Latin letters follow the key wherever it sits, so
    // Dvorak C at code 31 still counts. Non-Latin letters go by key code, so Russian es at 54 maps
    // like C, while Dvorak J at 54 maps to nothing.
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, Command::NextScene},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 104, 0xff8d, Command::NextScene},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 22, 0xff08, Command::PreviousScene},
        {"Ctrl+Break: key 0 with the Break keysym", 0, Qt::ControlModifier, 127, 0xff6b,
         Command::PreviousScene},
        {"Pause alone", Qt::Key_Pause, Qt::NoModifier, 127, 0xff13, Command::None},
        {"C", Qt::Key_C, Qt::NoModifier, 54, 0x63, Command::WanderingColor},
        {"Shift+C", Qt::Key_C, Qt::ShiftModifier, 54, 0x43, Command::WanderingColor},
        {"Russian es, where C is", 0x421, Qt::NoModifier, 54, 0x6d3, Command::WanderingColor},
        {"Greek psi, where C is", 0x3a8, Qt::NoModifier, 54, 0x7f8, Command::WanderingColor},
        {"Dvorak J, where C is", Qt::Key_J, Qt::NoModifier, 54, 0x6a, Command::None},
        {"Dvorak C, elsewhere", Qt::Key_C, Qt::NoModifier, 31, 0x63, Command::WanderingColor},
        {"Russian ef, where A is", 0x424, Qt::NoModifier, 38, 0x6c6, Command::SetAlarm},
        {"Russian letter elsewhere", 0x42b, Qt::NoModifier, 39, 0x6d9, Command::None},
        {"P", Qt::Key_P, Qt::NoModifier, 33, 0x70, Command::NextCharacter},
        {"Russian ze, where P is", 0x417, Qt::NoModifier, 33, 0x6da, Command::NextCharacter},
        {"H", Qt::Key_H, Qt::NoModifier, 43, 0x68, Command::ToggleChime},
        {"Russian er, where H is", 0x420, Qt::NoModifier, 43, 0x6d2, Command::ToggleChime},
        {"left Shift", Qt::Key_Shift, Qt::ShiftModifier, 50, 0xffe1, Command::HoldScene},
        {"F4", Qt::Key_F4, Qt::NoModifier, 70, 0xffc1, Command::CutCountdownToSeconds},
        {"F5", Qt::Key_F5, Qt::NoModifier, 71, 0xffc2, Command::CutCountdownToThreeSeconds},
        {"Space", Qt::Key_Space, Qt::NoModifier, 65, 0x20, Command::GoHome},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 9, 0xff1b, Command::ClosePanel},
        {"A", Qt::Key_A, Qt::NoModifier, 38, 0x61, Command::SetAlarm},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, 38, 0x41, Command::SetAlarm},
    };
    for (const Case& c : cases) {
        // The key code is passed as the native scan code and the keysym as the native virtual key,
        // with native modifiers 0.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.x11KeyCode, c.keysym, 0);
        // The case's name is printed with any mismatch.
        EXPECT_EQ(CommandForKey(event), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tokivu
