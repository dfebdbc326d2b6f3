// One operating-system window of the program beside the main window: an SDL window for a detached
// dialog with its engine render window and its own GUI context. The window layer creates and
// routes it; the set itself draws its frame (a title bar with a close button above the dialog and
// a bottom bar below it, 54 px together), lets the window system move the window while the title
// bar is dragged, and handles its visibility, border and size.
#pragma once

#include <string>
#include <vector>

#include "vorn/cegui/KeptWindow.h"

struct SDL_Window;

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace VORN {
class GuiWindow;
class RenderWindow;
}  // namespace VORN

namespace zel {

class GUI_Base;
class KeyboardListener;
class MouseListener;
class UserEventListener;
class WindowEventListener;

struct ViewWindow {
    static constexpr int kTitleBarHeight = 32;
    static constexpr int kBottomBarHeight = 22;
    static constexpr int kFrameHeight = kTitleBarHeight + kBottomBarHeight;

    // ---- frame -------------------------------------------------------------------------------------
    // Builds the title bar ("titlebar", with its close button "titlebar_close") and the bottom bar
    // ("bottombar") under rootWindow, and lets the window system drag the window by the title bar
    // (everywhere on it but the close button) while movable is set.
    void createFrameBars();
    // Hides the SDL window, or shows it (maximised when maximized is set); the render window and
    // the dialogs in dialogs follow.
    void setVisible(bool visible);
    // Adds or removes the system border and caption; nothing when unchanged.
    void setBorderless(bool borderless);
    // A new caption (UTF-8) on the title bar and on the SDL window.
    void setTitle(const std::string& text);
    // Sizes the SDL window for a client area of w x h: a window without a system caption and with
    // a visible title bar grows by the 54 px of its bars.
    void setClientSize(int w, int h);
    // Destroys the render window, the SDL window, the GUI context with its input and the root
    // window; the lists and the caption are emptied.
    void release();
    // The title bar is pressed: while movable the window system takes over the move.
    bool onTitleBarPressHold(const CEGUI::EventArgs& args);
    // Hides the owning dialog; nothing without one.
    bool onCloseClicked(const CEGUI::EventArgs& args);
    // True at window point (x, y) when a press there drags the window.
    bool isDragArea(int x, int y) const;

    std::string title;  // the window's caption, UTF-8
    int rememberedWidth = 0;
    int rememberedHeight = 0;
    SDL_Window* sdlWindow = nullptr;
    VORN::RenderWindow* renderWindow = nullptr;
    std::string renderWindowName;
    VORN::GuiWindow* gui = nullptr;
    CEGUI::Window* rootWindow = nullptr;
    CEGUI::Window* titleBar = nullptr;
    CEGUI::Window* bottomBar = nullptr;
    CEGUI::Window* closeButton = nullptr;
    // The GUI window that had the keys when the window lost the keyboard, forgotten when it is
    // destroyed.
    VORN::KeptWindow keyWindow;
    GUI_Base* dialog = nullptr;
    std::vector<WindowEventListener*> windowEventListeners;
    std::vector<MouseListener*> mouseListeners;
    std::vector<KeyboardListener*> keyboardListeners;
    std::vector<UserEventListener*> userEventListeners;
    // Dialogs shown in the window, told when its visibility changes.
    std::vector<GUI_Base*> dialogs;
    // A dialog larger than the screen's working area sits in this pane of a window cut down to
    // that area, and scrolls; null while the dialog fits. The dialog's own area is kept to give
    // it back when the window is released.
    CEGUI::Window* scrollPane = nullptr;
    CEGUI::Window* scrolledDialog = nullptr;
    std::string scrolledDialogArea;
    bool movable = true;
    bool dragging = false;
    bool visible = true;
    bool maximized = false;
    bool moved = false;
    bool shown = true;
    bool drawn = false;
    bool dirty = true;
};

// The name the dialog framework gives the same window.
using WindowSet = ViewWindow;

}  // namespace zel
