/*
 * Turns a Qt key press into one of the clock's commands by looking its key code up in a fixed
 * table, in order, after one special case for Ctrl+Pause; any key not found gives Command::None.
 */
#include "app/key_commands.h"

#include <QKeyEvent>
#include <array>

namespace tokivu {

namespace {

struct KeyBinding {
    int QtKey;
    Command What;
};

// Only key codes are compared, so other modifiers are ignored: Ctrl+Return still gives NextScene,
// and plain Pause matches nothing.
constexpr std::array<KeyBinding, 13> KeyTable{{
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
}};

}  // namespace

Command CommandForKey(const QKeyEvent& event) {
    // X11 reports Ctrl+Break as Pause with Control held.
    if (event.key() == Qt::Key_Pause && (event.modifiers() & Qt::ControlModifier))
        return Command::PreviousScene;
    for (const KeyBinding& binding : KeyTable)
        if (binding.QtKey == event.key()) return binding.What;
    return Command::None;
}

}  // namespace tokivu
