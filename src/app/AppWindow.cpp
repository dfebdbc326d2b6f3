#include "app/AppWindow.h"

#include <SDL2/SDL.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "frame/StartupFolder.h"
#include "os/MessageBox.h"
#include "os/WindowTitle.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/cegui/SdlKeyMap.h"
#include "vorn/core/NameValuePairList.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/Root.h"

namespace zel {

unsigned AppWindow::renderWindowCounter_ = 0;

namespace {

CEGUI::MouseButton ceguiButton(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_MIDDLE: return CEGUI::MiddleButton;
    case SDL_BUTTON_RIGHT: return CEGUI::RightButton;
    default: return CEGUI::LeftButton;
    }
}

}  // namespace

AppWindow::AppWindow()
{
    // SDL would fall back to an off-screen or console driver, which shows nothing to anyone.
    if (!os::displayAvailable())
        throw std::runtime_error("没有图形显示（未设置 DISPLAY）");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(SDL_GetError());
    SDL_SetHint("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1");
    mainWindow_ = SDL_CreateWindow(kMainTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    if (!mainWindow_) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
        throw std::runtime_error(reason);
    }
}

AppWindow::~AppWindow()
{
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
    params["externalWindowHandle"] = std::to_string(reinterpret_cast<uintptr_t>(mainWindow_));
    int width = 0, height = 0;
    SDL_GetWindowSize(mainWindow_, &width, &height);
    const std::string name = "sdlwindow" + std::to_string(renderWindowCounter_++);
    renderWindow_ = root.createRenderWindow(name, static_cast<unsigned>(width), static_cast<unsigned>(height), false,
                                            &params);
    return renderWindow_;
}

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
    rootWindow_->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    mainGui_->context().setRootWindow(rootWindow_);
}

void AppWindow::releaseGui()
{
    if (!gui_)
        return;
    if (mainGui_) {
        mainGui_->context().setRootWindow(nullptr);
        gui_->destroyWindow(mainGui_);
        mainGui_ = nullptr;
    }
    if (rootWindow_) {
        CEGUI::WindowManager::getSingleton().destroyWindow(rootWindow_);
        rootWindow_ = nullptr;
    }
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    gui_.reset();
    captured_ = false;
}

void AppWindow::drawMainGui()
{
    if (gui_ && mainGui_)
        gui_->draw(mainGui_);
    if (gui_)
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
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
    seconds = std::clamp(seconds, 0.3f, 1.0f);
    if (seconds == multiClickTime_)
        return;
    multiClickTime_ = seconds;
    if (mainGui_) {
        mainGui_->input().setMouseButtonClickTimeout(seconds);
        mainGui_->input().setMouseButtonMultiClickTimeout(seconds);
    }
    if (store) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(seconds));
        setSettingValue(currentUserName(), "MultiClickTime", text);
    }
}

void AppWindow::drainEvents()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void AppWindow::pumpWindowSystem() { SDL_PumpEvents(); }

void AppWindow::pumpEvents()
{
    SDL_PumpEvents();
    if (eventSuspension > 0)
        return;
    SDL_Event event;
    while (eventSuspension <= 0 && SDL_PollEvent(&event))
        handleEvent(event);
}

void AppWindow::handleEvent(const SDL_Event& event)
{
    // After a modal dialog: downs are dropped, and so is the first up, which opens the gate.
    if (resyncGate > 0) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN)
            return;
        if (event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP) {
            resyncGate = 0;
            return;
        }
    }
    const Uint32 mainId = SDL_GetWindowID(mainWindow_);
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID == mainId)
            onWindowEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.windowID == mainId || event.key.windowID == 0)
            onKeyEvent(event);
        break;
    case SDL_TEXTEDITING:
        compositionText = event.edit.text;
        break;
    case SDL_TEXTINPUT:
        if (mainGui_) {
            // UTF-8 to code points for CEGUI.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(event.text.text);
            while (*p) {
                char32_t cp = *p;
                int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
                cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
                ++p;
                for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p)
                    cp = (cp << 6) | (*p & 0x3F);
                mainGui_->input().injectChar(cp);
            }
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
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        int width = 0, height = 0;
        SDL_GetWindowSize(mainWindow_, &width, &height);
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
        break;
    }
    case SDL_WINDOWEVENT_LEAVE:
        if (mainGui_)
            mainGui_->input().injectMouseLeaves();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (rootWindow_)
            rootWindow_->deactivate();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (!handlers_.closeRequested || handlers_.closeRequested())
            SDL_HideWindow(mainWindow_);
        break;
    default:
        break;
    }
}

void AppWindow::onKeyEvent(const SDL_Event& event)
{
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Scancode scancode = event.key.keysym.scancode;
    // Clipboard keys become clipboard requests of the GUI.
    if (down && (event.key.keysym.mod & kModCtrl) && mainGui_) {
        if (scancode == SDL_SCANCODE_C && clipboardCopyRouting) {
            mainGui_->input().injectCopyRequest();
            return;
        }
        if (scancode == SDL_SCANCODE_X && clipboardCopyRouting) {
            mainGui_->input().injectCutRequest();
            return;
        }
        if (scancode == SDL_SCANCODE_V && clipboardPasteRouting) {
            mainGui_->input().injectPasteRequest();
            return;
        }
    }
    // An input method composing text owns the keys until the composition is empty again.
    if (textEntryActive && !compositionText.empty()) {
        keySwallowed = true;
        return;
    }
    handleShortcuts(event);
    if (down) {
        if (textEntryActive && keySwallowed)
            return;
        if (mainGui_)
            mainGui_->input().injectKeyDown(VORN::ceguiKeyFromSdlScancode(scancode));
    } else {
        if (textEntryActive && keySwallowed) {
            keySwallowed = false;
            return;
        }
        if (mainGui_)
            mainGui_->input().injectKeyUp(VORN::ceguiKeyFromSdlScancode(scancode));
    }
}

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
    if (!down || event.key.repeat)
        return;
    const ShortcutAction action = shortcutFor(event.key.keysym.scancode, event.key.keysym.mod);
    if (action != ShortcutAction::None && handlers_.shortcut)
        handlers_.shortcut(action);
}

void AppWindow::onMouseEvent(const SDL_Event& event)
{
    if (!mainGui_)
        return;
    VORN::InputAggregator& input = mainGui_->input();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        input.injectMousePosition(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        captured_ = true;
        input.injectMouseButtonDown(ceguiButton(event.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        // Only the window that saw the press gets the release.
        if (!captured_)
            break;
        input.injectMouseButtonUp(ceguiButton(event.button.button));
        captured_ = false;
        break;
    case SDL_MOUSEWHEEL:
        input.injectMouseWheelChange(static_cast<float>(event.wheel.y));
        break;
    default:
        break;
    }
}

void AppWindow::resyncMouse()
{
    resyncGate = 2;
    if (!mainGui_)
        return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    VORN::InputAggregator& input = mainGui_->input();
    input.injectMousePosition(-1, -1);
    input.injectMouseButtonUp(CEGUI::LeftButton);
    input.injectMousePosition(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace zel
