#include "window/key_commands.h"

#include <QKeyEvent>
#include <array>

namespace tokivu {

namespace {

struct KeyBinding {
    int QtKey;
    Command What;
};

constexpr std::array<KeyBinding, 20> KeyTable{{
    {Qt::Key_Return, Command::NextScene},
    {Qt::Key_Enter, Command::NextScene},  // keypad
    {Qt::Key_Backspace, Command::PreviousScene},
    {Qt::Key_Cancel, Command::PreviousScene},
    {Qt::Key_Shift, Command::HoldScene},  // either side
    {Qt::Key_Left, Command::PanLeft},
    {Qt::Key_Up, Command::PanUp},
    {Qt::Key_Right, Command::PanRight},
    {Qt::Key_Down, Command::PanDown},
    {Qt::Key_Space, Command::GoHome},
    {Qt::Key_C, Command::WanderingColor},  // either case
    {Qt::Key_F4, Command::CutCountdownToSeconds},
    {Qt::Key_F5, Command::CutCountdownToThreeSeconds},
    {Qt::Key_Plus, Command::ZoomIn},   // main keyboard with Shift, or keypad
    {Qt::Key_Equal, Command::ZoomIn},  // the same key without Shift
    {Qt::Key_Minus, Command::ZoomOut},
    {Qt::Key_Escape, Command::ClosePanel},
    {Qt::Key_A, Command::SetAlarm},       // either case
    {Qt::Key_P, Command::NextCharacter},  // either case
    {Qt::Key_H, Command::ToggleChime},    // either case
}};

// X11 sends Ctrl+Break as the keysym Break, which Qt passes on as key 0.
constexpr quint32 X11BreakKeysym = 0xff6b;

// The X key codes of the letter keys the clock uses, so that on a layout
// without Latin letters they still act by their place on the keyboard.
struct LetterPlace {
    quint32 X11KeyCode;
    int QtKey;
};
constexpr std::array<LetterPlace, 4> LetterPlaces{{
    {54, Qt::Key_C},
    {38, Qt::Key_A},
    {33, Qt::Key_P},
    {43, Qt::Key_H},
}};

bool IsLatinLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

// The key, or for a character key that is no Latin letter (a letter of
// another script) the Latin letter in the same place.
int LatinKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key == 0 || IsLatinLetter(key) || key >= Qt::Key_Escape) return key;
    for (const LetterPlace& letter : LetterPlaces)
        if (letter.X11KeyCode == event.nativeScanCode()) return letter.QtKey;
    return key;
}

}  // namespace

Command CommandForKey(const QKeyEvent& event) {
    if (event.key() == 0 && event.nativeVirtualKey() == X11BreakKeysym) return Command::PreviousScene;
    // Other platforms may report Ctrl+Break as Pause with Control held.
    if (event.key() == Qt::Key_Pause && (event.modifiers() & Qt::ControlModifier))
        return Command::PreviousScene;
    const int key = LatinKeyOf(event);
    for (const KeyBinding& binding : KeyTable)
        if (binding.QtKey == key) return binding.What;
    return Command::None;
}

}  // namespace tokivu
