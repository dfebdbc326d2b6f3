/*
 * Runs the program's SDL windows: the main window with its CEGUI context, and a pool of borderless
 * windows that hold detached dialogs. Events enter through pumpEvents, and handleEvent sorts them
 * by window id and passes them to the listeners, the shortcuts and the GUI context of that window.
 * createViewWindow reuses a parked window or makes a new one, releaseViewWindow parks it again,
 * and releaseGui destroys the pool. The windows share one OpenGL context, so whatever draws a
 * dialog or makes its window must hand the context back to the main window afterwards.
 */
#include "app/AppWindow.h"

#include <SDL2/SDL.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/WindowPlacement.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "os/MessageBox.h"
#include "os/WindowTitle.h"
#include "ui/GUI_Base.h"
#include "ui/GUI_Console.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/cegui/SdlKeyMap.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/NameValuePairList.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/Root.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/SdlGLContext.h"

namespace zel {

// Static and not reset when the engine is rebuilt, so a render window name is not used twice in
// one run.
unsigned AppWindow::renderWindowCounter_ = 0;

namespace {

// Any button other than middle and right, the extra side buttons included, counts as the left one.
CEGUI::MouseButton ceguiButton(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_MIDDLE: return CEGUI::MiddleButton;
    case SDL_BUTTON_RIGHT: return CEGUI::RightButton;
    default: return CEGUI::LeftButton;
    }
}

// UTF-8 to code points for CEGUI; with firstTaker, each code point's UTF-16 units are offered
// to it first and only what it refuses reaches CEGUI.
void injectText(VORN::GuiWindow* window, const char* text, const std::function<void(char32_t)>& notTaken,
                const std::function<bool(char16_t)>& firstTaker = nullptr, std::function<void()>* after = nullptr)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // The lead byte tells how many bytes follow, and the mask strips its length bits. E4 B8
        // AD: extra is 2 and cp starts as 4, then becomes 0x138 and at last 0x4E2D.
        char32_t cp = *p;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        // Stops at the first byte that is not a continuation byte. The terminating zero is not
        // one, so a sequence cut short never reads past the end of the text.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p)
            cp = (cp << 6) | (*p & 0x3F);
        if (firstTaker) {
            // Code points above 0xFFFF are offered as a surrogate pair, and both halves must be
            // accepted to count as taken. U+1F600 leaves 0xF600 after the subtraction, which gives
            // 0xD83D and then 0xDE00.
            const bool taken = cp >= 0x10000 ? firstTaker(char16_t(0xD800 + ((cp - 0x10000) >> 10))) &&
                                                   firstTaker(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)))
                                             : firstTaker(char16_t(cp));
            if (taken)
                continue;
        }
        if (!window->input().injectChar(cp) && notTaken)
            notTaken(cp);
        // What a handler left to be done once its event has returned, before the next character.
        if (after && *after) {
            // The callback is moved out and the slot emptied before the call, so that a call which
            // stores a new callback does not lose it and the old one does not run again for the
            // next character.
            std::function<void()> call = std::move(*after);
            *after = nullptr;
            call();
        }
    }
}

}  // namespace

// The destructor does not run when a constructor throws, so each failure here has to undo what was
// already set up. The display is tested first, while there is still nothing to undo.
AppWindow::AppWindow()
{
    // SDL would fall back to an off-screen or console driver, which shows nothing to anyone.
    if (!os::displayAvailable())
        throw std::runtime_error("没有图形显示（未设置 DISPLAY）");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(SDL_GetError());
    // With this hint the click that gives a window the focus also arrives as a mouse press, so the
    // user need not click twice to press a button in another window of the program.
    SDL_SetHint("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1");
    os::PressClock::enableWindowSystemEvents();
    // Made hidden, so that nothing appears while the engine and the GUI are still being built;
    // show() reveals it.
    mainWindow_ = SDL_CreateWindow(kMainTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    if (!mainWindow_) {
        // The text is copied before the subsystems are shut down, because SDL_GetError returns
        // SDL's own buffer, which later SDL calls may overwrite.
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
        throw std::runtime_error(reason);
    }
}

AppWindow::~AppWindow()
{
    // The GUI goes while the SDL window still exists, since destroying the dialog windows makes
    // the main window current. If the engine's teardown has already released the GUI, this call
    // returns at once.
    releaseGui();
    if (mainWindow_)
        SDL_DestroyWindow(mainWindow_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
}

// ------------------------------------------------------------------------------------------------
// Engine and GUI

VORN::RenderWindow* AppWindow::createRenderWindow(VORN::Root& root)
{
    VORN::NameValuePairList params;
    params["gamma"] = "false";
    params["FSAA"] = "0";
    params["vsync"] = "false";
    // The engine is to draw into the existing SDL window rather than open one of its own; the
    // window's pointer travels as decimal text.
    params["externalWindowHandle"] = std::to_string(reinterpret_cast<uintptr_t>(mainWindow_));
    int width = 0, height = 0;
    SDL_GetWindowSize(mainWindow_, &width, &height);
    const std::string name = "sdlwindow" + std::to_string(renderWindowCounter_++);
    renderWindow_ = root.createRenderWindow(name, static_cast<unsigned>(width), static_cast<unsigned>(height), false,
                                            &params);
    return renderWindow_;
}

// Called after createRenderWindow, with the OpenGL context already current on the main window. The
// GUI system is made on the first call and kept while it exists; the main window's GUI context and
// root window are made anew by each call, so releaseGui has to come between two of them.
void AppWindow::initGuiContext()
{
    int width = 0, height = 0;
    SDL_GetWindowSize(mainWindow_, &width, &height);
    const CEGUI::Sizef size(static_cast<float>(width), static_cast<float>(height));
    if (!gui_) {
        VORN::GuiResourcePaths paths;
        // The program reads its GUI files from the start folder's resource folder.
        paths.resourceRoot = startupFolder + "/resource";
        paths.logFile = startupFolder + "/CEGUI.log";
        gui_ = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createOpenGL3(), size, paths);
        gui_->useSdlClipboard();
    }
    mainGui_ = gui_->createWindow(size, multiClickTime_);
    rootWindow_ = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", std::string(kMainTitle) + "rw");
    // Each UDim is a share of the parent plus pixels, so this rectangle runs from the top left
    // corner to the full width and height and follows the window's size.
    rootWindow_->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    mainGui_->context().setRootWindow(rootWindow_);
    mainDirty_ = true;
}

// Order matters here: the dialog windows need the GUI system for their teardown, the root window
// must leave its context before either is destroyed, and the GUI system goes last. A second call
// does nothing.
void AppWindow::releaseGui()
{
    if (!gui_)
        return;
    for (ViewWindow* view : activeViews_)
        destroyViewWindow(view);
    for (ViewWindow* view : freeViews_)
        destroyViewWindow(view);
    // destroyViewWindow deletes the objects but leaves the lists alone, so the pointers left in
    // them are dropped here.
    activeViews_.clear();
    freeViews_.clear();
    captureView_ = nullptr;
    if (mainGui_) {
        mainGui_->context().setRootWindow(nullptr);
        gui_->destroyWindow(mainGui_);
        mainGui_ = nullptr;
    }
    if (rootWindow_) {
        CEGUI::WindowManager::getSingleton().destroyWindow(rootWindow_);
        rootWindow_ = nullptr;
        // The remembered focus window may be a child of the root that has just been destroyed.
        keyWindow_ = nullptr;
    }
    // CEGUI's destroyWindow only moves windows to a dead pool. The pool is emptied now, while the
    // GUI system behind those windows still exists.
    VORN::GuiSystem::freeDeadWindows();
    gui_.reset();
    captured_ = false;
}

// Called inside the main window's render pass. The dirty mark is cleared only when something was
// really drawn, so a request made before the GUI exists is not lost.
void AppWindow::drawMainGui()
{
    if (gui_ && mainGui_) {
        gui_->draw(mainGui_);
        mainDirty_ = false;
        ++mainDrawCount_;
    }
    cleanDeadWindows();
}

// Two sources count: mainDirty_ for reasons outside CEGUI, such as an exposed window, and the
// context's own flag for changed widgets. When both are clear and there is no new 3D picture,
// AppShell::drawGui skips the whole pass.
bool AppWindow::mainGuiNeedsDrawing() const
{
    return gui_ && mainGui_ && (mainDirty_ || mainGui_->context().isDirty());
}

// Also called on frames that draw nothing; otherwise windows destroyed while the picture stands
// still would pile up in the dead pool.
void AppWindow::cleanDeadWindows()
{
    if (gui_)
        VORN::GuiSystem::freeDeadWindows();
}

void AppWindow::injectTimePulse(float seconds)
{
    if (gui_)
        gui_->injectTimePulse(seconds);
}

// ------------------------------------------------------------------------------------------------
// Window

void AppWindow::show()
{
    SDL_ShowWindow(mainWindow_);
    // Again once shown: the first title was set before the window existed on the server.
    os::setWindowTitle(mainWindow_, title());
}

void AppWindow::setSystemPointerVisible(bool shown)
{
    // Hiding the pointer also confines it to the main window, and showing it lets it go again. The
    // two belong together, since a hidden pointer could otherwise wander onto another window
    // unseen.
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    if (mainWindow_)
        SDL_SetWindowGrab(mainWindow_, shown ? SDL_FALSE : SDL_TRUE);
    // Queued motions are kept: they are the user's, and a drag that changed the cursor on its
    // press still needs them.
    markMainDirty();
}

void AppWindow::openAtWorkingSize()
{
    if (!mainWindow_)
        return;
    // KVTA_WINDOW_SIZE ("1280x720") asks for a window of that size, centred, instead.
    if (const char* asked = std::getenv("KVTA_WINDOW_SIZE"); asked && *asked) {
        int width = 0, height = 0;
        char end = 0;
        // The trailing %c catches leftover text: "1280x720" converts two fields and is accepted,
        // "1280x720p" converts three and is refused. A refused value falls through to the working
        // area below.
        if (std::sscanf(asked, "%dx%d%c", &width, &height, &end) == 2 && width > 0 && height > 0 &&
            width <= 16384 && height <= 16384) {
            SDL_SetWindowSize(mainWindow_, width, height);
            SDL_SetWindowPosition(mainWindow_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            return;
        }
    }
    // SDL returns a negative index on failure; the first display then stands in.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(mainWindow_));
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0)
        return;
    // Place and size are set before maximizing, so the window fills the working area even where
    // the window manager does not carry out the maximize request.
    SDL_SetWindowPosition(mainWindow_, area.x, area.y);
    SDL_SetWindowSize(mainWindow_, area.w, area.h);
    SDL_MaximizeWindow(mainWindow_);
}

// A minimized window counts as not shown, although SDL may still report it with the shown flag.
bool AppWindow::isShown() const
{
    const Uint32 flags = SDL_GetWindowFlags(mainWindow_);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED) && !(flags & SDL_WINDOW_HIDDEN);
}

void AppWindow::setTitle(const std::string& utf8Title) { os::setWindowTitle(mainWindow_, utf8Title); }

std::string AppWindow::title() const { return SDL_GetWindowTitle(mainWindow_); }

// ------------------------------------------------------------------------------------------------
// Input

bool AppWindow::mainDialogVisible() const { return handlers_.mainDialogVisible && handlers_.mainDialogVisible(); }

// Run at each engine build so that nothing held over from the last one blocks input: a leftover
// suspension would stop pumpEvents, and leftover composition text would swallow keys.
void AppWindow::resetInputState()
{
    eventSuspension = 0;
    textEntryActive = false;
    compositionText.clear();
    keySwallowed = false;
    ctrlHeld = shiftHeld = altHeld = false;
    clipboardCopyRouting = true;
    clipboardPasteRouting = true;
}

void AppWindow::setMultiClickTime(float seconds, bool store)
{
    // Out of range values are pulled in rather than refused. With no stored setting AppShell
    // passes 0, which becomes 0.3 seconds.
    seconds = std::clamp(seconds, 0.3f, 1.0f);
    if (seconds == multiClickTime_)
        return;
    multiClickTime_ = seconds;
    // Contexts that are already open have to be told. Those made later get the value from
    // multiClickTime_ when they are created.
    if (mainGui_) {
        mainGui_->input().setMouseButtonClickTimeout(seconds);
        mainGui_->input().setMouseButtonMultiClickTimeout(seconds);
    }
    for (ViewWindow* view : activeViews_) {
        view->gui->input().setMouseButtonClickTimeout(seconds);
        view->gui->input().setMouseButtonMultiClickTimeout(seconds);
    }
    if (store) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(seconds));
        setSettingValue(currentUserName(), "MultiClickTime", text);
    }
}

void AppWindow::drainEvents()
{
    // Pumping first brings in what the window system still holds; flushing alone would let those
    // events arrive afterwards.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Throws away pointer, user and most window events that were aimed at the old project, but keeps
// keys, text, quit and close requests in their order. Any resync under way ends too.
void AppWindow::drainEventsForNewProject()
{
    SDL_PumpEvents();
    endResync();
    const auto kept = [](const SDL_Event& event) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
        case SDL_TEXTINPUT:
        case SDL_QUIT: return true;
        case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE;
        default: return false;
        }
    };
    std::vector<SDL_Event> keep;
    SDL_Event event;
    // The queue is emptied completely before anything is put back; adding events inside the loop
    // would make it read them again without end.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        if (kept(event))
            keep.push_back(event);
    if (!keep.empty())
        SDL_PeepEvents(keep.data(), static_cast<int>(keep.size()), SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Keeps the window system served without handling any events. It also counts as a step of the
// resync, so a caller that only pumps does not hold the gate shut.
void AppWindow::pumpWindowSystem()
{
    SDL_PumpEvents();
    if (resyncGate <= 0)
        return;
    countDownResync();
    // The count has just run out, so nothing needs to be dropped and the queue can stay untouched.
    if (resyncGate <= 0)
        return;
    // The queue kept in its order, less what the resync drops (a user event that another thread
    // adds meanwhile may come first: such events keep no order with the input).
    std::vector<SDL_Event> kept;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        if (passesResyncGate(event))
            kept.push_back(event);
    if (!kept.empty())
        SDL_PeepEvents(kept.data(), static_cast<int>(kept.size()), SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// While the gate is shut, presses are dropped and the first release opens it but is dropped as
// well, because its press belonged to the dialog that has closed. Motions, wheel turns, text and
// window events pass.
bool AppWindow::passesResyncGate(const SDL_Event& event)
{
    if (resyncGate <= 0)
        return true;
    if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN)
        return false;
    if (event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP) {
        endResync();
        return false;
    }
    return true;
}

// Called once a frame, ahead of pumpEvents. From 2 the first frame goes to 1 and its events are
// still filtered; the next goes to 0 before its events are read. The gate therefore opens by
// itself even when no release ever comes.
void AppWindow::countDownResync()
{
    if (resyncGate > 0 && --resyncGate == 0)
        echoProgramState("resync", "ended");
}

void AppWindow::endResync()
{
    if (resyncGate > 0)
        echoProgramState("resync", "ended");
    resyncGate = 0;
}

void AppWindow::pumpEvents()
{
    // Pumped even while suspended, so the events wait in SDL's queue and are handled once the
    // suspension ends.
    SDL_PumpEvents();
    if (eventSuspension > 0)
        return;
    SDL_Event event;
    // The suspension is tested again before each event, because a handler may raise it; the events
    // behind that one then stay in the queue.
    while (eventSuspension <= 0 && SDL_PollEvent(&event))
        handleEvent(event);
}

void AppWindow::handleEvent(const SDL_Event& event)
{
    // Taken before the gate and before any sorting by window, so the press clock observes native
    // events even when the press itself is going to be dropped.
    if (event.type == SDL_SYSWMEVENT) {
        pressClock_.observe(event);
        return;
    }
    // After a modal dialog: downs are dropped, and so is the first up, which opens the gate.
    if (!passesResyncGate(event))
        return;
    const Uint32 mainId = SDL_GetWindowID(mainWindow_);
    if (event.type == SDL_USEREVENT) {
        // User events carry no target window here. They go to the main window's listeners and then
        // to those of every active dialog, but to nobody while a modal window is open.
        if (exclusiveWindow)
            return;
        for (UserEventListener* listener : mainUserEventListeners)
            listener->userEvent(event.user);
        for (ViewWindow* view : activeViews_)
            for (UserEventListener* listener : view->userEventListeners)
                listener->userEvent(event.user);
        return;
    }
    Uint32 id = 0;
    // Stays true only for keys, text and pointer events. Window events are excluded from the modal
    // test below, so that windows behind a modal dialog still repaint and resize.
    bool input = true;
    switch (event.type) {
    case SDL_WINDOWEVENT: id = event.window.windowID, input = false; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; break;
    case SDL_TEXTEDITING: id = event.edit.windowID; break;
    case SDL_TEXTINPUT: id = event.text.windowID; break;
    case SDL_MOUSEMOTION: id = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
    case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
    default: input = false; break;
    }
    // Parked windows are not searched, so late events of a window that has just been released are
    // treated like those of a foreign window.
    ViewWindow* view = (id != 0 && id != mainId) ? viewWindowById(id) : nullptr;
    // Events of windows that are not ours are dropped; id 0 (no focus) counts as the main window.
    if (id != 0 && id != mainId && !view && event.type != SDL_MOUSEBUTTONUP)
        return;
    // A modal view window takes all input; the others see none of it.
    if (input && exclusiveWindow && view != exclusiveWindow)
        return;
    // Events of a detached dialog's window go to its own GUI context.
    if (view || (id != 0 && id != mainId)) {
        if (event.type == SDL_MOUSEBUTTONUP) {
            // The release goes to the window that saw the press, wherever the pointer is.
            onMouseEvent(event);
            return;
        }
        if (event.type == SDL_WINDOWEVENT)
            onViewWindowEvent(event, *view);
        else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            onKeyEvent(event, view->gui, view->keyboardListeners);
        else if (event.type == SDL_TEXTEDITING)
            compositionText = event.edit.text;
        else if (event.type == SDL_TEXTINPUT)
            injectText(view->gui, event.text.text, nullptr);
        else
            onViewMouseEvent(event, *view);
        // The view is still a valid object here even if its close event was just handled, because
        // closing parks a window and does not delete it.
        view->dirty = true;
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID == mainId)
            onWindowEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        onKeyEvent(event, mainGui_, mainKeyboardListeners);
        break;
    case SDL_TEXTEDITING:
        compositionText = event.edit.text;
        break;
    case SDL_TEXTINPUT:
        if (mainGui_) {
            // Characters no box takes reach the main window's root window, which hands them to
            // the console's command line.
            injectText(mainGui_, event.text.text, nullptr, overlayCharHandler, &afterCharacter);
        }
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        onMouseEvent(event);
        break;
    case SDL_QUIT:
        // The window manager's close of the last window arrives as a window close event too.
        break;
    default:
        break;
    }
}

void AppWindow::onWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        mainDirty_ = true;
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        int width = 0, height = 0;
        SDL_GetWindowSize(mainWindow_, &width, &height);
        // The minimum size holds only while the main dialog is up. The enlarged numbers are used
        // for the rest of this case, and the size event caused by the correction already meets the
        // minimum, so it does not start another correction.
        if (mainDialogVisible() && (width < kMinWidth || height < kMinHeight)) {
            width = std::max(width, kMinWidth);
            height = std::max(height, kMinHeight);
            SDL_SetWindowSize(mainWindow_, width, height);
        }
        if (renderWindow_)
            renderWindow_->windowMovedOrResized();
        if (gui_ && mainGui_) {
            const CEGUI::Sizef size(static_cast<float>(width), static_cast<float>(height));
            gui_->resizeWindow(mainGui_, size);
            gui_->setDisplaySize(size);
        }
        // Listeners come last, when the render window and the GUI already have the new size. SDL
        // can report one resize with more than one of these events, so a listener may be called
        // twice with the same size.
        for (WindowEventListener* listener : mainWindowEventListeners)
            listener->windowResized(width, height);
        mainDirty_ = true;
        break;
    }
    case SDL_WINDOWEVENT_MOVED:
        for (WindowEventListener* listener : mainWindowEventListeners)
            listener->windowMoved();
        break;
    case SDL_WINDOWEVENT_ENTER:
        for (MouseListener* listener : mainMouseListeners)
            listener->mouseEntered(event);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        for (MouseListener* listener : mainMouseListeners)
            listener->mouseLeft(event);
        if (mainGui_)
            mainGui_->input().injectMouseLeaves();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The modal dialog stays above the window that got the focus, without taking it.
        if (exclusiveWindow)
            SDL_SetWindowAlwaysOnTop(exclusiveWindow->sdlWindow, SDL_TRUE);
        else
            keyWindow_.giveKeysBack(rootWindow_);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (rootWindow_) {
            // The active child has to be noted before deactivate() clears it; giveKeysBack uses
            // the note when the focus returns.
            keyWindow_.keep(rootWindow_->getActiveChild());
            rootWindow_->deactivate();
        }
        // The releases of held keys go to whichever window has the focus next. After Alt+Tab, for
        // example, altHeld would otherwise stay set with no key down.
        ctrlHeld = shiftHeld = altHeld = false;
        for (WindowEventListener* listener : mainWindowEventListeners)
            listener->windowFocusLost();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        requestClose();
        break;
    default:
        break;
    }
}

// The handler can refuse by returning false, and the window then stays. Without a handler the
// close is accepted. The window is hidden and not destroyed, so its engine and GUI can still be
// taken down in order.
bool AppWindow::requestClose()
{
    if (handlers_.closeRequested && !handlers_.closeRequested())
        return false;
    SDL_HideWindow(mainWindow_);
    return true;
}

// A key is offered in a fixed order: overlay, clipboard requests, input method, shortcuts, key
// listeners, GUI. The first three can end the journey; the shortcuts do not.
void AppWindow::onKeyEvent(const SDL_Event& event, VORN::GuiWindow* gui, std::vector<KeyboardListener*>& own)
{
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Scancode scancode = event.key.keysym.scancode;
    // The overlay first (main window only): its clipboard keys while a label is edited, and
    // every press then. The modifier state is still tracked for the shortcuts. Keys of an
    // input method's composition stay the input method's (below).
    const bool composing = textEntryActive && !compositionText.empty();
    // Comparing the addresses of the listener lists tells whether the key came from the main
    // window, since a dialog's window passes its own list.
    if (down && !composing && &own == &mainKeyboardListeners && overlayKeyHandler && overlayKeyHandler(event.key)) {
        if (scancode == SDL_SCANCODE_LCTRL || scancode == SDL_SCANCODE_RCTRL || scancode == SDL_SCANCODE_LSHIFT ||
            scancode == SDL_SCANCODE_RSHIFT || scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT)
            handleShortcuts(event);
        return;
    }
    // Clipboard keys become clipboard requests of the GUI.
    if (down && (event.key.keysym.mod & kModCtrl) && gui) {
        // Only the press is replaced by a request; the key's release takes the ordinary path
        // below. With routing switched off, the press also goes on as a plain key.
        if (scancode == SDL_SCANCODE_C && clipboardCopyRouting) {
            gui->input().injectCopyRequest();
            return;
        }
        if (scancode == SDL_SCANCODE_X && clipboardCopyRouting) {
            gui->input().injectCutRequest();
            return;
        }
        if (scancode == SDL_SCANCODE_V && clipboardPasteRouting) {
            gui->input().injectPasteRequest();
            return;
        }
    }
    // An input method composing text owns the keys until the composition is empty again.
    if (textEntryActive && !compositionText.empty()) {
        // Remembers that a key went to the input method, because its release may arrive after the
        // composition has ended. Space down during a composition is kept here; once the text is
        // committed, space up finds this flag, is dropped too and clears it.
        keySwallowed = true;
        return;
    }
    handleShortcuts(event);
    const CEGUI::Key::Scan code = VORN::ceguiKeyFromSdlScancode(scancode);
    if (down) {
        if (textEntryActive && keySwallowed)
            return;
        // While text is being entered, presses reach the GUI but not the key listeners, so typing
        // a letter does not also work as a command key.
        if (!textEntryActive) {
            bool taken = false;
            // Shared listeners are asked first and the first to accept ends the search. Only if
            // none does are the window's own listeners called, all of them whatever they return.
            for (KeyboardListener* listener : keyboardListeners)
                if (listener->keyPressed(event.key)) {
                    taken = true;
                    break;
                }
            if (!taken)
                for (KeyboardListener* listener : own)
                    listener->keyPressed(event.key);
        }
        // The GUI gets the press even when a listener took it, so its own record of pressed keys
        // stays complete.
        if (gui)
            gui->input().injectKeyDown(code);
    } else {
        if (textEntryActive && keySwallowed) {
            keySwallowed = false;
            return;
        }
        // Releases go to the listeners even during text entry, unlike presses, so a key that was
        // held when the entry began does not stay pressed for them.
        bool taken = false;
        for (KeyboardListener* listener : keyboardListeners)
            if (listener->keyReleased(event.key)) {
                taken = true;
                break;
            }
        if (!taken)
            for (KeyboardListener* listener : own)
                listener->keyReleased(event.key);
        if (gui)
            gui->input().injectKeyUp(code);
    }
}

// Runs ahead of the text entry test in onKeyEvent, so it sees keys typed into a box as well. The
// modifier flags change only while the main dialog is visible.
void AppWindow::handleShortcuts(const SDL_Event& event)
{
    if (!mainDialogVisible())
        return;
    const bool down = event.type == SDL_KEYDOWN;
    switch (event.key.keysym.scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: ctrlHeld = down; return;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: shiftHeld = down; return;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: altHeld = down; return;
    default: break;
    }
    // One action per physical press: releases and the repeats of a held key are ignored.
    if (!down || event.key.repeat)
        return;
    const ShortcutAction action = shortcutFor(event.key.keysym.scancode, event.key.keysym.mod);
    if (action != ShortcutAction::None && handlers_.shortcut)
        handlers_.shortcut(action);
}

// With KVTA_CONSOLE_ECHO, "pointer: X Y" (window pixels) once a move of the pointer has reached
// a view window's widgets, so that tests driving the program from outside can wait for it (the
// main window echoes it from its frame's pointer pass).
static void echoPointer(const SDL_Event& event)
{
    echoProgramState("pointer", std::to_string(event.motion.x) + " " + std::to_string(event.motion.y));
}

void AppWindow::onMouseEvent(const SDL_Event& event)
{
    // A release over a dialog's window also comes through here, so without the main GUI no release
    // is delivered at all.
    if (!mainGui_ || !gui_)
        return;
    VORN::InputAggregator& input = mainGui_->input();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        for (MouseListener* listener : mainMouseListeners)
            listener->mouseMoved(event);
        input.injectMousePosition(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        for (MouseListener* listener : mainMouseListeners)
            listener->mousePressed(event);
        // captured_ and captureView_ name the window that owns the next release, and setting one
        // clears the other, so a release never reaches both the main window and a dialog.
        captured_ = true;
        captureView_ = nullptr;
        input.injectMouseButtonDown(ceguiButton(event.button.button), pressClock_.pressSeconds(event));
        break;
    case SDL_MOUSEBUTTONUP:
        // Only the window that saw the press gets the release.
        if (captureView_) {
            // The capture is cleared before the handlers run, as one of them may close this window
            // or start a new press elsewhere.
            ViewWindow* view = captureView_;
            captureView_ = nullptr;
            view->gui->input().injectMouseButtonUp(ceguiButton(event.button.button));
            for (MouseListener* listener : view->mouseListeners)
                listener->mouseReleased(event);
            view->dirty = true;
            break;
        }
        // A release whose press was never seen is dropped, for instance when
        // drainEventsForNewProject threw the press away while the button was still down.
        if (!captured_)
            break;
        captured_ = false;
        // On a release the widgets come before the listeners, the reverse of a press. Listeners
        // therefore find the GUI's state already updated when a click ends.
        input.injectMouseButtonUp(ceguiButton(event.button.button));
        for (MouseListener* listener : mainMouseListeners)
            listener->mouseReleased(event);
        break;
    case SDL_MOUSEWHEEL:
        for (MouseListener* listener : mainMouseListeners)
            listener->mouseWheel(event);
        input.injectMouseWheelChange(static_cast<float>(event.wheel.y));
        break;
    default:
        break;
    }
}

void AppWindow::focusMainWindow()
{
    if (mainWindow_)
        SDL_SetWindowInputFocus(mainWindow_);
}

// Called when input has to start afresh after a modal dialog. The gate catches the real events
// still on their way, and the injected ones below put the widgets in order.
void AppWindow::resyncMouse()
{
    resyncGate = 2;
    if (!mainGui_)
        return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    VORN::InputAggregator& input = mainGui_->input();
    // The pointer is taken outside the window before the button is let go, so a widget that still
    // believes it is pressed is released without registering a click. Then the pointer returns to
    // its real place.
    input.injectMousePosition(-1, -1);
    input.injectMouseButtonUp(CEGUI::LeftButton);
    input.injectMousePosition(static_cast<float>(x), static_cast<float>(y));
    for (ViewWindow* view : activeViews_) {
        VORN::InputAggregator& viewInput = view->gui->input();
        viewInput.injectMousePosition(-1, -1);
        viewInput.injectMouseButtonUp(CEGUI::LeftButton);
        viewInput.injectMousePosition(static_cast<float>(x), static_cast<float>(y));
    }
}

// ------------------------------------------------------------------------------------------------
// Detached dialogs

namespace {

// Returns null both without an engine and with a render system that is not OpenGL; callers test
// for one result.
VORN::GL3PlusRenderSystem* glRenderSystem()
{
    VORN::Root* root = VORN::Root::getSingletonPtr();
    return root ? dynamic_cast<VORN::GL3PlusRenderSystem*>(root->getRenderSystem()) : nullptr;
}

// Does nothing without an engine, so teardown code can call it at any stage.
void makeCurrentOn(SDL_Window* window)
{
    if (VORN::GL3PlusRenderSystem* rs = glRenderSystem())
        if (auto* context = dynamic_cast<VORN::SdlGLContext*>(rs->getGLContext()))
            context->makeCurrent(window);
}

}  // namespace

void AppWindow::makeMainCurrent() { makeCurrentOn(mainWindow_); }

ViewWindow* AppWindow::viewWindowById(uint32_t id) const
{
    for (ViewWindow* view : activeViews_)
        if (SDL_GetWindowID(view->sdlWindow) == id)
            return view;
    return nullptr;
}

// Puts a dialog that is too large for the screen inside a scrolling pane. What it changes on the
// dialog's root is noted in the view, so that removeScrolledDialog can reverse it.
void AppWindow::addScrolledDialog(ViewWindow& view, CEGUI::Window* dialogRoot, int width, int height)
{
    auto& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* pane = manager.createWindow("centre/ScrollablePane", view.rootWindow->getName() + "_scroll");
    pane->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    view.rootWindow->addChild(pane);
    view.scrolledDialogArea = dialogRoot->getProperty("Area").c_str();
    // The dialog gets a fixed size in pixels. An area relative to its parent would shrink with the
    // window and leave nothing to scroll.
    dialogRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, float(width)),
                                     CEGUI::UDim(0, float(height))));
    pane->addChild(dialogRoot);
    view.scrollPane = pane;
    view.scrolledDialog = dialogRoot;
}

// Without a pane this does nothing, so release and destroy can both call it for any window.
void AppWindow::removeScrolledDialog(ViewWindow& view)
{
    if (!view.scrollPane)
        return;
    if (CEGUI::Window* dialogRoot = view.scrolledDialog) {
        // The dialog leaves the pane before the pane is destroyed, since CEGUI destroys children
        // along with their parent. The parent is looked up because a ScrollablePane keeps its
        // content in an inner container.
        if (CEGUI::Window* parent = dialogRoot->getParent())
            parent->removeChild(dialogRoot);
        // Set only after leaving the pane, so the original area is next resolved against the
        // dialog's new parent.
        dialogRoot->setProperty("Area", view.scrolledDialogArea);
    }
    if (view.scrollPane->getParent())
        view.scrollPane->getParent()->removeChild(view.scrollPane);
    CEGUI::WindowManager::getSingleton().destroyWindow(view.scrollPane);
    view.scrollPane = nullptr;
    view.scrolledDialog = nullptr;
    view.scrolledDialogArea.clear();
}

// Returns null when there is no engine or the window cannot be made, so callers have to test the
// result. Width and height are the dialog's own size without the title bar.
ViewWindow* AppWindow::createViewWindow(const std::string& caption, const std::string& title, GUI_Base* dialog, int x,
                                        int y, int width, int height)
{
    VORN::Root* root = VORN::Root::getSingletonPtr();
    if (!gui_ || !root || !glRenderSystem())
        return nullptr;
    const int windowHeight = height + kTitleBarHeight;
    ViewWindow* view = nullptr;
    if (!freeViews_.empty()) {
        // A parked window keeps its SDL window, render window and GUI context; caption, title,
        // dialog, size and place are all set again below.
        view = freeViews_.back();
        freeViews_.pop_back();
        SDL_ShowWindow(view->sdlWindow);
    } else {
        // Held by a unique_ptr until complete, so an early return frees the object. The SDL window
        // is a raw pointer and has to be destroyed by hand on failure.
        auto made = std::make_unique<ViewWindow>();
        made->title = title;
        made->sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                           windowHeight,
                                           SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_OPENGL);
        if (!made->sdlWindow)
            return nullptr;
        // Owned by the main window (X11's transient-for): it stays above it and goes with it.
        SDL_SetWindowModalFor(made->sdlWindow, mainWindow_);
        VORN::NameValuePairList params;
        params["gamma"] = "false";
        params["FSAA"] = "0";
        params["vsync"] = "false";
        params["externalWindowHandle"] = std::to_string(reinterpret_cast<uintptr_t>(made->sdlWindow));
        made->renderWindowName = "sdlwindow" + std::to_string(renderWindowCounter_++);
        try {
            made->renderWindow = root->createRenderWindow(made->renderWindowName, static_cast<unsigned>(width),
                                                          static_cast<unsigned>(windowHeight), false, &params);
        } catch (...) {
            // The context must leave the new window before that window is destroyed.
            makeMainCurrent();
            SDL_DestroyWindow(made->sdlWindow);
            return nullptr;
        }
        // The shared context went to the new window; the main window keeps it between draws.
        makeMainCurrent();
        made->gui = gui_->createWindow(CEGUI::Sizef(float(width), float(windowHeight)), multiClickTime_);
        auto& manager = CEGUI::WindowManager::getSingleton();
        const std::string base = title + "rw" + std::to_string(renderWindowCounter_);
        made->rootWindow = manager.createWindow("DefaultWindow", base);
        // The root leaves 32 pixels free at the top and 22 at the bottom: in a window 400 high it
        // runs from 32 to 378.
        made->rootWindow->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 32), CEGUI::UDim(1, 0),
                                               CEGUI::UDim(1, -22)));
        made->gui->context().setRootWindow(made->rootWindow);
        made->createFrameBars();
        view = made.release();
    }
    activeViews_.push_back(view);
    view->titleBar->setText(reinterpret_cast<const CEGUI::utf8*>(caption.c_str()));
    os::setWindowTitle(view->sdlWindow, title);
    view->title = title;
    view->dialog = dialog;
    view->dialogs.clear();
    if (dialog)
        view->dialogs.push_back(dialog);
    // A dialog taller or wider than the working area of the main window's screen gets a window cut
    // down to that area, and scrolls in it.
    SDL_Rect work{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(mainWindow_));
    if (SDL_GetDisplayUsableBounds(display, &work) != 0)
        work = {0, 0, width, windowHeight};
    int clientWidth = std::min(width, std::max(1, work.w));
    // The title bar's share is taken off the screen height first. With a bar of 30 and a working
    // height of 1040, a dialog of 1200 gets 1010 and scrolls. The inner max keeps at least one
    // pixel.
    const int clientHeight = std::min(height, std::max(1, work.h - (windowHeight - height)));
    // Cut in height only: the window widens by the vertical scroll bar where there is room, so
    // that no horizontal one is needed.
    if (clientHeight < height && clientWidth == width)
        clientWidth = std::min(width + kScrollBarWidth, std::max(1, work.w));
    if (dialog && dialog->rootWindow()) {
        if (clientWidth < width || clientHeight < height)
            addScrolledDialog(*view, dialog->rootWindow(), width, height);
        else
            view->rootWindow->addChild(dialog->rootWindow());
    }
    // The client size of the dialog; the set adds its drawn bars.
    view->setClientSize(clientWidth, clientHeight);
    // rememberedHeight is read after setClientSize has run, because the GUI context covers the
    // whole window and not just the dialog's part.
    gui_->resizeWindow(view->gui, CEGUI::Sizef(float(clientWidth), float(view->rememberedHeight)));
    if (view->renderWindow)
        view->renderWindow->windowMovedOrResized();

    std::vector<ScreenArea> displays;
    // Collected anew for each opening, as screens may have been added or removed since the
    // position was saved. A position that does not pass the test is replaced by the centre.
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    if (savedPositionUsable(x, y, clientWidth, view->rememberedHeight, displays))
        SDL_SetWindowPosition(view->sdlWindow, x, y);
    else
        SDL_SetWindowPosition(view->sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    view->shown = true;
    // Placing the window causes a move event of its own. With moved false, that event is not saved
    // as if the user had chosen the place.
    view->moved = false;
    view->dirty = true;
    view->gui->context().markAsDirty();
    return view;
}

// Takes a dialog's window out of use and keeps it for the next one, then clears the caller's
// pointer. A window that is not active, such as one already parked, is left alone and so is the
// pointer.
void AppWindow::releaseViewWindow(ViewWindow** window)
{
    if (!window || !*window)
        return;
    ViewWindow* view = *window;
    auto it = std::find(activeViews_.begin(), activeViews_.end(), view);
    if (it == activeViews_.end())
        return;
    activeViews_.erase(it);
    // A button may still be down in this window; its release must not be sent to a parked one.
    if (captureView_ == view)
        captureView_ = nullptr;
    // Comes before the loop below, so the dialog gets its own area back and is no longer inside
    // the pane when the root's children are removed.
    removeScrolledDialog(*view);
    // Everything but the title bar leaves (the dialog keeps its own windows).
    for (size_t i = view->rootWindow->getChildCount(); i-- > 0;) {
        CEGUI::Window* child = view->rootWindow->getChildAtIdx(i);
        if (child != view->titleBar && child != view->bottomBar)
            view->rootWindow->removeChild(child);
    }
    view->dialog = nullptr;
    view->dialogs.clear();
    view->windowEventListeners.clear();
    view->mouseListeners.clear();
    view->keyboardListeners.clear();
    view->userEventListeners.clear();
    view->rememberedWidth = 0;
    view->rememberedHeight = view->titleBar->isVisible() ? kTitleBarHeight : 0;
    SDL_HideWindow(view->sdlWindow);
    view->shown = false;
    freeViews_.push_back(view);
    *window = nullptr;
}

// The caller must drop the pointer from its lists. The dialog's windows are detached first,
// because they belong to the dialog and would otherwise be destroyed with this window's root.
void AppWindow::destroyViewWindow(ViewWindow* view)
{
    removeScrolledDialog(*view);
    for (size_t i = view->rootWindow->getChildCount(); i-- > 0;) {
        CEGUI::Window* child = view->rootWindow->getChildAtIdx(i);
        if (child != view->titleBar && child != view->bottomBar)
            view->rootWindow->removeChild(child);
    }
    // The shared context may still be current on this window, and it has to leave before the
    // window goes.
    makeMainCurrent();
    view->release();
    delete view;
}

// Draws the active dialog windows that changed and returns whether there were any. It runs at the
// end of the input step, before the main window's GUI is drawn.
bool AppWindow::renderDirtyViews()
{
    VORN::GL3PlusRenderSystem* rs = glRenderSystem();
    if (!gui_ || !rs)
        return false;
    bool any = false;
    for (ViewWindow* view : activeViews_) {
        if (!view->shown || !(view->dirty || view->gui->context().isDirty()))
            continue;
        // The drawing goes to whichever window the shared context is current on, so the switch has
        // to come before the pass.
        makeCurrentOn(view->sdlWindow);
        rs->renderWindowPass(view->renderWindow, VORN::ColourValue(0.000303527f, 0.0f, 0.0f, 1.0f),
                             [&] { gui_->draw(view->gui); });
        view->drawn = true;
        // Cleared after the pass; a window marked dirty later is drawn again on the next call.
        view->dirty = false;
        any = true;
    }
    // Switching the context back is needed only if the loop moved it; the main window's drawing
    // relies on it being there.
    if (any)
        makeMainCurrent();
    return any;
}

void AppWindow::onViewWindowEvent(const SDL_Event& event, ViewWindow& view)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED: view.dirty = true; break;
    case SDL_WINDOWEVENT_MOVED:
        // Only a move that began with a press on the title bar is stored, as text such as "120
        // 80", under the dialog's own key. Moves made by the program leave the flag clear and
        // reach just the listeners.
        if (view.moved && view.dialog) {
            int x = 0, y = 0;
            SDL_GetWindowPosition(view.sdlWindow, &x, &y);
            setSettingValue(currentUserName(), view.dialog->makeWindowPositionKey(),
                            std::to_string(x) + " " + std::to_string(y));
            view.dialog->x = x;
            view.dialog->y = y;
            view.moved = false;
        }
        for (WindowEventListener* listener : view.windowEventListeners)
            listener->windowMoved();
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = 0, height = 0;
        SDL_GetWindowSize(view.sdlWindow, &width, &height);
        if (view.renderWindow)
            view.renderWindow->windowMovedOrResized();
        gui_->resizeWindow(view.gui, CEGUI::Sizef(float(width), float(height)));
        for (WindowEventListener* listener : view.windowEventListeners)
            listener->windowResized(width, height);
        view.dirty = true;
        break;
    }
    case SDL_WINDOWEVENT_HIT_TEST:
        // The title bar was pressed and the window system moves the window: its new place is
        // the user's and is saved when the move arrives.
        view.dragging = true;
        view.moved = true;
        break;
    // Restored at once: the window has no taskbar entry, so the user would have no obvious way to
    // bring it back.
    case SDL_WINDOWEVENT_MINIMIZED: SDL_RestoreWindow(view.sdlWindow); break;
    case SDL_WINDOWEVENT_ENTER:
        for (MouseListener* listener : view.mouseListeners)
            listener->mouseEntered(event);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        for (MouseListener* listener : view.mouseListeners)
            listener->mouseLeft(event);
        view.gui->input().injectMouseLeaves();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (exclusiveWindow)
            SDL_SetWindowAlwaysOnTop(exclusiveWindow->sdlWindow, SDL_TRUE);
        // While a modal window is open, another dialog that receives the focus does not get its
        // active widget back; the modal one does.
        if (!exclusiveWindow || exclusiveWindow == &view)
            view.keyWindow.giveKeysBack(view.rootWindow);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        view.keyWindow.keep(view.rootWindow->getActiveChild());
        view.rootWindow->deactivate();
        break;
    case SDL_WINDOWEVENT_CLOSE: {
        // The dialog hides; its window is parked (a no-op when hiding already parked it).
        if (view.dialog)
            view.dialog->setVisible(false);
        // releaseViewWindow clears the pointer it is given, so it gets a local copy. The view
        // itself lives on in the parked list.
        ViewWindow* p = &view;
        releaseViewWindow(&p);
        break;
    }
    default: break;
    }
}

// Has no case for button releases: handleEvent sends those to onMouseEvent, which finds the window
// that saw the press through captureView_.
void AppWindow::onViewMouseEvent(const SDL_Event& event, ViewWindow& view)
{
    VORN::InputAggregator& input = view.gui->input();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        for (MouseListener* listener : view.mouseListeners)
            listener->mouseMoved(event);
        input.injectMousePosition(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        echoPointer(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
        for (MouseListener* listener : view.mouseListeners)
            listener->mousePressed(event);
        // From here the next release belongs to this window, even if the pointer is over the main
        // window by then.
        captureView_ = &view;
        captured_ = false;
        input.injectMouseButtonDown(ceguiButton(event.button.button), pressClock_.pressSeconds(event));
        break;
    case SDL_MOUSEWHEEL:
        for (MouseListener* listener : view.mouseListeners)
            listener->mouseWheel(event);
        input.injectMouseWheelChange(static_cast<float>(event.wheel.y));
        break;
    default: break;
    }
    view.dirty = true;
}

}  // namespace zel
