// The main window's fixed keyboard shortcuts, by SDL scancode and modifier bits.
#pragma once

#include <cstdint>

namespace zel {

enum class ShortcutAction { None, OpenProject, SaveProject, SaveProjectAs, Undo, Redo, ShowSearch, Delete };

// Modifier masks of SDL's key events.
inline constexpr uint16_t kModCtrl = 0x00C0;
inline constexpr uint16_t kModShift = 0x0003;
inline constexpr uint16_t kModAlt = 0x0300;

// The action of a key-down; None for every other key or modifier combination (Ctrl+Shift+Z
// does nothing).
ShortcutAction shortcutFor(int scancode, uint16_t modifiers);

}  // namespace zel
