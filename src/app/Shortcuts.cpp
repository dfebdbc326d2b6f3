/*
 * Decides from a physical key and its modifier bits which fixed command is meant, without touching
 * any state. Scancodes name key positions, so the keyboard layout does not change the result.
 */
#include "app/Shortcuts.h"

namespace zel {

namespace {
constexpr int kScanF = 9;
constexpr int kScanO = 18;
constexpr int kScanS = 22;
constexpr int kScanY = 28;
constexpr int kScanZ = 29;
constexpr int kScanDelete = 76;
}  // namespace

ShortcutAction shortcutFor(int scancode, uint16_t modifiers)
{
    // Each mask holds the left and right key's bits, so a nonzero test accepts either side.
    const bool ctrl = (modifiers & kModCtrl) != 0;
    const bool shift = (modifiers & kModShift) != 0;
    const bool alt = (modifiers & kModAlt) != 0;
    switch (scancode) {
    case kScanO:
        return ctrl && !shift && !alt ? ShortcutAction::OpenProject : ShortcutAction::None;
    case kScanS:
        if (ctrl && !shift && !alt)
            return ShortcutAction::SaveProject;
        // With 0x0140 (left Ctrl 0x0040, left Alt 0x0100) the first test fails on alt and this one
        // gives SaveProjectAs.
        return ctrl && alt && !shift ? ShortcutAction::SaveProjectAs : ShortcutAction::None;
    case kScanZ:
        if (ctrl && !shift && !alt)
            return ShortcutAction::Undo;
        return alt && !ctrl && !shift ? ShortcutAction::Redo : ShortcutAction::None;
    case kScanY:
        return ctrl && !alt && !shift ? ShortcutAction::Redo : ShortcutAction::None;
    case kScanF:
        return ctrl && !shift && !alt ? ShortcutAction::ShowSearch : ShortcutAction::None;
    case kScanDelete:
        // Modifiers are ignored here, unlike for the letter keys.
        return ShortcutAction::Delete;
    default:
        return ShortcutAction::None;
    }
}

}  // namespace zel
