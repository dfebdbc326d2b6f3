// A small floating dialog shown beside a running command, with some of the command's values.
// Showing it leaves the keyboard with the main window's command line, so that the command's keys
// still reach the command; a click into the dialog gives it the keyboard, and Return in it gives
// the keyboard back. Escape in it ends the command (as Escape in the main window does), which
// hides the dialog.
#pragma once

#include "app/AppWindow.h"
#include "ui/GUI_Base.h"

namespace zel {

class GUI_CommandSideDialog : public GUI_Base, public MouseListener {
public:
    GUI_CommandSideDialog() { takesKeyboardWhenShown = false; }

    bool keyReleased(const SDL_KeyboardEvent& event) override;
    // A press in the dialog's window gives the window the keyboard (also where no window
    // manager does so).
    void mousePressed(const SDL_Event& event) override;

protected:
    // Shown (or kept shown) with the keyboard left where it was.
    void showKeepingKeyboard();
    // Hidden; the keyboard goes back to the main window.
    void hideGivingKeyboardBack();
};

}  // namespace zel
