/*
 * Passes the keyboard between a floating dialog and the main window's command line. Showing
 * registers the dialog for its window's mouse presses and then focuses the main window; a press
 * takes the keyboard back into the dialog, and releasing Return or Escape returns it.
 */
#include "ui/GUI_CommandSideDialog.h"

#include <SDL2/SDL.h>

#include <CEGUI/Window.h>

#include <algorithm>

#include "command/CommandManager.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/ViewWindow.h"

namespace zel {

bool GUI_CommandSideDialog::keyReleased(const SDL_KeyboardEvent& event)
{
    switch (event.keysym.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        if (AppWindow* app = AppWindow::getSingletonPtr())
            app->focusMainWindow();
        return true;
    case SDL_SCANCODE_ESCAPE:
        if (CommandManager* commands = CommandManager::getSingletonPtr())
            commands->cancelAll();
        // Does nothing if the cancelled command has already hidden the dialog, since hiding
        // returns early when it is not visible.
        hideGivingKeyboardBack();
        return true;
    default: return GUI_Base::keyReleased(event);
    }
}

void GUI_CommandSideDialog::mousePressed(const SDL_Event&)
{
    if (viewWindow_ && viewWindow_->sdlWindow && SDL_GetKeyboardFocus() != viewWindow_->sdlWindow)
        SDL_SetWindowInputFocus(viewWindow_->sdlWindow);
}

void GUI_CommandSideDialog::showKeepingKeyboard()
{
    // A dialog already on screen keeps the keyboard if the user has clicked into it.
    if (isVisible())
        return;
    setVisible(true);
    if (viewWindow_) {
        auto& presses = viewWindow_->mouseListeners;
        // Hiding leaves the listener registered, so a second showing must not add it again, or one
        // press would be listed twice.
        if (std::find(presses.begin(), presses.end(), static_cast<MouseListener*>(this)) == presses.end())
            presses.push_back(this);
    }
    // A window manager may hand the new window the keyboard: back to the command line, which
    // takes the typed characters again.
    if (AppWindow* app = AppWindow::getSingletonPtr())
        app->focusMainWindow();
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (GUI_Console* console = main->console())
            if (CEGUI::Window* line = console->inputLine())
                line->activate();
}

void GUI_CommandSideDialog::hideGivingKeyboardBack()
{
    if (!isVisible())
        return;
    setVisible(false);
    if (AppWindow* app = AppWindow::getSingletonPtr())
        app->focusMainWindow();
}

}  // namespace zel
