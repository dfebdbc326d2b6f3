// The window layer: SDL2, the main window with its engine render window and CEGUI context, the
// routing of SDL events to the GUI, the fixed shortcuts, the minimum size of the main window and
// the question when it is closed. One instance, reached through its singleton pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Shortcuts.h"
#include "os/PressClock.h"
#include "ui/ViewWindow.h"
#include "vorn/core/Singleton.h"

struct SDL_Window;
union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_UserEvent;

namespace CEGUI {
class Window;
}

namespace VORN {
class GuiSystem;
class GuiWindow;
class RenderWindow;
class Root;
}  // namespace VORN

namespace zel {

class GUI_Base;

// Told of key presses; a global listener that returns true consumes the key.
class KeyboardListener {
public:
    virtual ~KeyboardListener() = default;
    virtual bool keyPressed(const SDL_KeyboardEvent& event) = 0;
    virtual bool keyReleased(const SDL_KeyboardEvent& event) = 0;
};

// Told of a window's mouse input (the SDL event as delivered).
class MouseListener {
public:
    virtual ~MouseListener() = default;
    virtual void mouseMoved(const SDL_Event&) {}
    virtual void mouseWheel(const SDL_Event&) {}
    virtual void mousePressed(const SDL_Event&) {}
    virtual void mouseReleased(const SDL_Event&) {}
    virtual void mouseLeft(const SDL_Event&) {}
    virtual void mouseEntered(const SDL_Event&) {}
};

// Told when a window changed size or was moved.
class WindowEventListener {
public:
    virtual ~WindowEventListener() = default;
    virtual void windowResized(int width, int height) { (void)width, (void)height; }
    virtual void windowMoved() {}
    // The window lost the keyboard focus: keys held now will send no release.
    virtual void windowFocusLost() {}
};

// Told of the program's own SDL user events.
class UserEventListener {
public:
    virtual ~UserEventListener() = default;
    virtual void userEvent(const SDL_UserEvent& event) = 0;
};

class AppWindow : public VORN::Singleton<AppWindow> {
public:
    struct Handlers {
        std::function<void(ShortcutAction)> shortcut;
        // The user closes the main window: true ends the program.
        std::function<bool()> closeRequested;
        // The main dialog is shown (shortcuts and the minimum size apply only then).
        std::function<bool()> mainDialogVisible;
    };

    static constexpr const char* kMainTitle = "KVTA-新项目";
    static constexpr int kMinWidth = 800;
    static constexpr int kMinHeight = 600;

    // Starts SDL's video and makes the hidden main window (1280 x 720, centred, resizable).
    // Throws std::runtime_error with SDL's reason when there is no display.
    AppWindow();
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    SDL_Window* mainSdlWindow() const { return mainWindow_; }
    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    // The way the user's close of the main window goes (unsaved work offered first); true when
    // the program ends.
    bool requestClose();

    // ---- engine and GUI ------------------------------------------------------------------------
    // The main window's render window "sdlwindow<n>" over the SDL window.
    VORN::RenderWindow* createRenderWindow(VORN::Root& root);
    VORN::RenderWindow* mainRenderWindow() const { return renderWindow_; }
    // Bootstraps CEGUI on the main render window (first call) and gives the main window its
    // context with a root window; throws CEGUI's exceptions.
    void initGuiContext();
    CEGUI::Window* mainRootWindow() const { return rootWindow_; }
    // Destroys the GUI (context, CEGUI system); the render window goes with the engine root.
    void releaseGui();
    void forgetRenderWindow() { renderWindow_ = nullptr; }
    // Draws the main context into the current draw surface.
    void drawMainGui();
    // The main context changed (or the window was uncovered, shown or resized) since it was last
    // drawn; an unchanged main window is not drawn again.
    bool mainGuiNeedsDrawing() const;
    void markMainDirty() { mainDirty_ = true; }
    // Frees windows the GUI destroyed meanwhile (also on frames that draw nothing).
    void cleanDeadWindows();
    int mainDrawCount() const { return mainDrawCount_; }
    void injectTimePulse(float seconds);

    // ---- detached dialogs ----------------------------------------------------------------------
    static constexpr int kTitleBarHeight = 54;
    // The width of the look's vertical scroll bar in a scrolled dialog's pane.
    static constexpr int kScrollBarWidth = 20;
    // A window for a detached dialog at its saved position (centred when no display shows enough
    // of it); a parked window is reused first. Null without an engine or GUI.
    ViewWindow* createViewWindow(const std::string& caption, const std::string& title, GUI_Base* dialog, int x, int y,
                                 int width, int height);
    // Parks the window for reuse and clears the pointer; null and unknown windows are ignored.
    void releaseViewWindow(ViewWindow** window);
    const std::vector<ViewWindow*>& activeViewWindows() const { return activeViews_; }
    size_t freeViewWindowCount() const { return freeViews_.size(); }
    // Draws the view windows whose GUI changed; true when any was drawn.
    bool renderDirtyViews();
    ViewWindow* captureWindow() const { return captureView_; }

    // ---- window --------------------------------------------------------------------------------
    void show();
    // The program's start: the hidden main window takes the working area of the screen it is on
    // (the screen less the panels a window manager keeps) and asks to be maximised, which a
    // window manager may grant; without one the size set stays. The environment variable
    // KVTA_WINDOW_SIZE ("1280x720") gives a fixed size instead.
    void openAtWorkingSize();
    bool isShown() const;
    // Shows the system pointer and frees it, or hides it and confines it to the window (while the
    // GUI draws its own cursor image); pending pointer moves are dropped and the GUI redraws.
    void setSystemPointerVisible(bool shown);
    void setTitle(const std::string& utf8Title);
    std::string title() const;

    // ---- input ---------------------------------------------------------------------------------
    // Takes every pending event and routes it, unless events are suspended.
    void pumpEvents();
    void drainEvents();
    // A new project's windows and widgets take the place of the old ones: the queued mouse and
    // window events, meant for those, are dropped, and so is the resync after a dialog (the
    // dialog's own frame has routed what it left over). The keys and text the user typed
    // meanwhile and a close of the window stay queued, in their order, for the new project's
    // frames.
    void drainEventsForNewProject();
    // Busy frames: SDL's queue is pumped so the window stays alive, events stay queued. A busy
    // frame counts towards the resync after a modal dialog as a routed one does: the presses
    // left over from the dialog are taken out of the queue in the frame after it, and what is
    // pressed later waits for the program to be free.
    void pumpWindowSystem();
    void handleEvent(const SDL_Event& event);
    // Whether the resync after a modal dialog lets the event through: presses are dropped, and so
    // is the first release, which ends the resync.
    bool passesResyncGate(const SDL_Event& event);
    // A frame's count towards the end of the resync (routed or busy frames alike).
    void countDownResync();
    // Ends the resync; with KVTA_CONSOLE_ECHO it echoes "resync: ended", so that a test driving
    // the program from outside knows that keys pressed from now on are the user's, not leftovers
    // of the dialog.
    void endResync();
    // The resync after a modal dialog: stale pressed and hover states are cleared and the next
    // click is swallowed.
    void resyncMouse();
    // The keyboard goes to the main window (its stacking left as it is).
    void focusMainWindow();
    void resetInputState();
    // Clamped to [0.3, 1.0]; store saves it as the user setting "MultiClickTime" ("%.3f").
    void setMultiClickTime(float seconds, bool store);
    float multiClickTime() const { return multiClickTime_; }

    int eventSuspension = 0;
    int resyncGate = 0;
    bool textEntryActive = false;
    std::string compositionText;
    bool keySwallowed = false;
    bool ctrlHeld = false;
    bool shiftHeld = false;
    bool altHeld = false;
    bool clipboardCopyRouting = true;
    bool clipboardPasteRouting = true;
    // Asked in order before the main window's own listeners; the first true consumes the key.
    std::vector<KeyboardListener*> keyboardListeners;
    // The main window's own keyboard listeners (their answers are ignored).
    std::vector<KeyboardListener*> mainKeyboardListeners;
    std::vector<UserEventListener*> mainUserEventListeners;
    std::vector<MouseListener*> mainMouseListeners;
    std::vector<WindowEventListener*> mainWindowEventListeners;
    // In-scene text editing: offered the main window's typed text, one UTF-16 unit at a time,
    // before the GUI; units it takes (true) go no further.
    std::function<bool(char16_t)> overlayCharHandler;
    // In-scene text editing: offered every key press first, before the GUI's clipboard
    // requests and keys; a press it takes (true) goes no further.
    std::function<bool(const SDL_KeyboardEvent&)> overlayKeyHandler;
    // Run once right after the main window's current typed character has gone through the GUI
    // (and cleared): a handler of that character that must inject input again does it here,
    // never from inside its own event.
    std::function<void()> afterCharacter;
    // When set, only this window takes key, text, mouse and user events.
    ViewWindow* exclusiveWindow = nullptr;

private:
    // The dialog's root in a scrollable pane of the window, at its natural size; and back out.
    void addScrolledDialog(ViewWindow& view, CEGUI::Window* dialogRoot, int width, int height);
    void removeScrolledDialog(ViewWindow& view);
    void onWindowEvent(const SDL_Event& event);
    void onKeyEvent(const SDL_Event& event, VORN::GuiWindow* gui, std::vector<KeyboardListener*>& own);
    void onMouseEvent(const SDL_Event& event);
    void handleShortcuts(const SDL_Event& event);
    bool mainDialogVisible() const;
    ViewWindow* viewWindowById(uint32_t id) const;
    void onViewWindowEvent(const SDL_Event& event, ViewWindow& view);
    void onViewMouseEvent(const SDL_Event& event, ViewWindow& view);
    void destroyViewWindow(ViewWindow* view);
    void makeMainCurrent();

    SDL_Window* mainWindow_ = nullptr;
    VORN::RenderWindow* renderWindow_ = nullptr;
    std::unique_ptr<VORN::GuiSystem> gui_;
    VORN::GuiWindow* mainGui_ = nullptr;
    CEGUI::Window* rootWindow_ = nullptr;
    // The GUI window that had the keys when the main window lost the keyboard: it takes them
    // again when the keyboard comes back, unless it was destroyed meanwhile.
    VORN::KeptWindow keyWindow_;
    Handlers handlers_;
    bool captured_ = false;
    bool mainDirty_ = true;
    int mainDrawCount_ = 0;
    ViewWindow* captureView_ = nullptr;  // a view window that saw the last press
    std::vector<ViewWindow*> activeViews_;
    std::vector<ViewWindow*> freeViews_;
    float multiClickTime_ = 0.3333f;
    os::PressClock pressClock_;  // the presses' own times, for double clicks
    static unsigned renderWindowCounter_;
};

}  // namespace zel
