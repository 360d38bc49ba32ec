#pragma once
#include <cstdint>

#include "platform/input/KeyCode.h"

// Modifier keys held when a key event arrived, as bits.
enum KeyModifier : uint32_t {
    kModShift = 1u << 0,
    kModControl = 1u << 1,
    kModAlt = 1u << 2,
    kModCommand = 1u << 3,
};

// One key going down or up, with the modifiers it arrived with, so a
// shortcut can be judged from the event itself whatever the frame rate.
struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
    uint32_t modifiers = 0;

    bool shift() const { return modifiers & kModShift; }
    // Ctrl, or Command on a Mac keyboard.
    bool control() const { return modifiers & (kModControl | kModCommand); }
    bool alt() const { return modifiers & kModAlt; }
};
