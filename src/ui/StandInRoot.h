// The root window of a dialog whose contents are not built yet: a hidden, frame-less panel named
// after the class, with the class name as its text, so that the main window can dock, show and
// hide it like any dialog.
#pragma once

namespace CEGUI {
class Window;
}

namespace zel {

class GUI_Base;

// Gives the dialog its root window (none when the GUI is not up: headless use of its members),
// and the class name as caption with the root's size for when it floats.
void makeStandInRoot(GUI_Base& dialog, const char* className);
// Gives the dialog's view window back, undocks it and destroys its root window (when the GUI is
// still up); the dialog is left without a root window.
void destroyStandInRoot(GUI_Base& dialog);

}  // namespace zel
