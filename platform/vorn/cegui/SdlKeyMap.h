// SDL2 scancodes to CEGUI's key scan codes (the DirectInput codes of the same keys). The letters
// A, C, V and X give 0: their characters arrive as text and Ctrl+C/X/V as clipboard requests, so
// CEGUI never sees them pressed. The Execute key counts as Return.
#pragma once

#include <CEGUI/InputEvent.h>

namespace VORN {

CEGUI::Key::Scan ceguiKeyFromSdlScancode(int scancode);

}  // namespace VORN
