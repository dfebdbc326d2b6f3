// Small helpers the dialogs share: the scope of their updating flag, and the root window of a
// dialog taken out of its layout file.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

namespace CEGUI {
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_Base;
class Widget_FoldWin;

// Keeps a dialog's updating flag set until the scope ends, whatever path it takes; the former
// value comes back then.
class restoreUpdatingFlag {
public:
    explicit restoreUpdatingFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~restoreUpdatingFlag() { flag_ = saved_; }
    restoreUpdatingFlag(const restoreUpdatingFlag&) = delete;
    restoreUpdatingFlag& operator=(const restoreUpdatingFlag&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// The top window of a layout file; null without a GUI, or when the file cannot be read (the
// console says so).
CEGUI::Window* loadLayoutTop(const char* layout);

// The same top window holding only the children of the given names (in the file's order): the
// others are never made, for dialogs that take a few panels out of a file of many.
CEGUI::Window* loadLayoutTopWith(const char* layout, std::initializer_list<const char*> children);

// The child of that name of the layout file's top window, taken out of it, at the top-left
// corner and hidden; the rest of the layout is destroyed. Null without a GUI, or when the file
// cannot be read (the console says so).
CEGUI::Window* loadDialogLayoutRoot(const char* layout, const char* rootName);

// loadDialogLayoutRoot, made the dialog's root window; the dialog takes the layout's size of it
// (not its pixel size, clamped to the display while it has no parent) and the root no maximum.
CEGUI::Window* takeDialogRoot(GUI_Base& dialog, const char* layout, const char* rootName);
// Undocks the dialog and destroys its root window with everything below it (nothing without a GUI).
void destroyDialogRoot(GUI_Base& dialog);
// The same for a dialog whose root is the window of a fold section holding one content window:
// the content is taken out and destroyed, then the section and its window.
void destroyFoldDialog(GUI_Base& dialog, std::unique_ptr<Widget_FoldWin>& fold, CEGUI::Window* content);
// A toggle button's state (false for any other window or none), and setting it.
bool isToggleSelected(const CEGUI::Window* window);
void setToggleSelected(CEGUI::Window* window, bool on);
// Of a row of radio buttons and their "several values" marker, selects `shown` (none when null)
// and deselects the others.
void selectOnlyToggle(const std::vector<CEGUI::Window*>& buttons, CEGUI::Window* multiple, CEGUI::Window* shown);

}  // namespace zel
