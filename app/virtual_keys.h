#pragma once
#include <cstdint>

class QKeyEvent;

namespace tokivu {

// The key codes the clock's commands are defined by.
enum VirtualKey : uint16_t {
    VkCancel = 3,
    VkBack = 8,
    VkReturn = 13,
    VkShift = 16,
    VkSpace = 32,
    VkLeft = 37,
    VkUp = 38,
    VkRight = 39,
    VkDown = 40,
    VkC = 67,
    VkF4 = 115,
    VkF5 = 116,
};

// The code of a Qt key event, or 0 for a key the clock does not use.
uint16_t VirtualKeyOf(const QKeyEvent& event);

}  // namespace tokivu
