// Helpers the tool bars share: sending a keyword to the command registry (or the main window's
// test hook), listening to the commands they start, and handing the keyboard back to the main
// window after a click. Private to src/ui.
#pragma once

namespace CEGUI {
class Window;
}  // namespace CEGUI

namespace zel {

class Command_Listener;

// The main window's runCommand hook when set, else CommandManager::executeText.
void sendToolbarKeyword(const char* keyword);
// Adds listener to the listeners of the command registered under keyword, once.
void listenToCommand(const char* keyword, Command_Listener* listener);
// Removes listener from every registered command.
void stopListening(Command_Listener* listener);
// Deactivates the clicked window and activates the main window's root window.
void returnKeyboard(CEGUI::Window* clicked);
// The graphics system's work phase (0 without one).
int toolbarWorkPhase();

}  // namespace zel
