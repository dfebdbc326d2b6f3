// Placeholders for the main window's input handlers until they are written in GUI_MainInput.cpp
// (which replaces this file).
#include "ui/GUI_Main.h"

namespace zel {

bool GUI_Main::keyPressed(const SDL_KeyboardEvent&) { return false; }
bool GUI_Main::keyReleased(const SDL_KeyboardEvent&) { return false; }

}  // namespace zel
