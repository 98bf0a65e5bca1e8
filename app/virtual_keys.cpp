/*
 * Maps a Qt key event to the clock's key codes by a linear search of a fixed table, after checking
 * Pause with Control first; a key not in the table gives 0.
 */
#include "app/virtual_keys.h"

#include <QKeyEvent>
#include <array>

namespace tokivu {

namespace {
struct KeyMapping {
    int QtKey;
    uint16_t Code;
};

constexpr std::array<KeyMapping, 13> KeyTable{{
    {Qt::Key_Cancel, VkCancel},
    {Qt::Key_Backspace, VkBack},
    {Qt::Key_Return, VkReturn},
    {Qt::Key_Enter, VkReturn},  // keypad
    {Qt::Key_Shift, VkShift},   // either side
    {Qt::Key_Space, VkSpace},
    {Qt::Key_Left, VkLeft},
    {Qt::Key_Up, VkUp},
    {Qt::Key_Right, VkRight},
    {Qt::Key_Down, VkDown},
    {Qt::Key_C, VkC},  // either case
    {Qt::Key_F4, VkF4},
    {Qt::Key_F5, VkF5},
}};
}  // namespace

uint16_t VirtualKeyOf(const QKeyEvent& event) {
    // X11 reports Ctrl+Break as Pause with Control held.
    if (event.key() == Qt::Key_Pause && (event.modifiers() & Qt::ControlModifier)) return VkCancel;
    // Key_Return and Key_Enter share VkReturn, so two Qt keys give one code.
    for (const KeyMapping& m : KeyTable)
        if (m.QtKey == event.key()) return m.Code;
    return 0;
}

}  // namespace tokivu
