#include "ui/ViewWindow.h"

#include <CEGUI/CEGUI.h>

#include <SDL2/SDL.h>

#include "ui/GUI_Base.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/Root.h"

namespace zel {

namespace {

SDL_HitTestResult hitTest(SDL_Window*, const SDL_Point* point, void* data)
{
    const auto* view = static_cast<const ViewWindow*>(data);
    return view->isDragArea(point->x, point->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

}  // namespace

void ViewWindow::createFrameBars()
{
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    titleBar = manager.createWindow("centre/StaticImageText", "titlebar");
    titleBar->setFont("Font_small");
    titleBar->setProperty("Image", "centre/ToolBarBK");
    titleBar->setProperty("FrameEnabled", "false");
    titleBar->setProperty("TextHorzPadding", "10");
    titleBar->setProperty("TextVertPadding", "2");
    titleBar->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, kTitleBarHeight)));
    titleBar->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, -kTitleBarHeight)));
    titleBar->setClippedByParent(false);
    titleBar->setAlwaysOnTop(true);
    titleBar->setProperty("BackgroundEnabled", "true");
    VORN::subscribeGuiEvent(titleBar, "CursorPressHold",
                            CEGUI::Event::Subscriber(&ViewWindow::onTitleBarPressHold, this));

    bottomBar = manager.createWindow("centre/StaticImageText", "bottombar");
    bottomBar->setProperty("BackgroundEnabled", "false");
    bottomBar->setProperty("Image", "centre/ToolBarBK");
    bottomBar->setProperty("FrameEnabled", "false");
    bottomBar->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, kBottomBarHeight)));
    bottomBar->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(1, 0)));
    bottomBar->setClippedByParent(false);
    bottomBar->setAlwaysOnTop(true);

    closeButton = manager.createWindow("centre/ButtonIcon", "titlebar_close");
    closeButton->setSize(CEGUI::USize(CEGUI::UDim(0, 23), CEGUI::UDim(0, 19)));
    closeButton->setPosition(CEGUI::UVector2(CEGUI::UDim(0, -8), CEGUI::UDim(0, 5)));
    closeButton->setHorizontalAlignment(CEGUI::HA_RIGHT);
    closeButton->setProperty("Image", "centre/Exit");
    closeButton->setProperty("ImageVertFormatting", "CentreAligned");
    closeButton->setProperty("ImageHorzFormatting", "CentreAligned");
    VORN::subscribeGuiEvent(closeButton, "Clicked", CEGUI::Event::Subscriber(&ViewWindow::onCloseClicked, this));
    titleBar->addChild(closeButton);

    if (rootWindow) {
        rootWindow->addChild(bottomBar);
        rootWindow->addChild(titleBar);
    }
    if (sdlWindow)
        SDL_SetWindowHitTest(sdlWindow, &hitTest, this);
}

bool ViewWindow::isDragArea(int x, int y) const
{
    if (!movable || !titleBar || !titleBar->isEffectiveVisible())
        return false;
    const CEGUI::Rectf bar = titleBar->getUnclippedOuterRect().get();
    const CEGUI::Vector2f point(static_cast<float>(x), static_cast<float>(y));
    if (!bar.isPointInRect(point))
        return false;
    return !(closeButton && closeButton->isEffectiveVisible() &&
             closeButton->getUnclippedOuterRect().get().isPointInRect(point));
}

bool ViewWindow::onTitleBarPressHold(const CEGUI::EventArgs& args)
{
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (!movable || mouse.window != titleBar || mouse.button != CEGUI::LeftButton)
        return false;
    // The window system moves the window itself (the hit test answers "draggable" over the bar);
    // a press that reaches the GUI marks the drag as handed over.
    dragging = true;
    return true;
}

bool ViewWindow::onCloseClicked(const CEGUI::EventArgs&)
{
    if (dialog)
        dialog->setVisible(false);
    return true;
}

void ViewWindow::setVisible(bool value)
{
    visible = value;
    if (sdlWindow) {
        if (!value)
            SDL_HideWindow(sdlWindow);
        else if (maximized)
            SDL_MaximizeWindow(sdlWindow);
        else
            SDL_ShowWindow(sdlWindow);
    }
    if (renderWindow)
        renderWindow->setVisible(value);
    for (GUI_Base* shownDialog : dialogs)
        if (shownDialog)
            shownDialog->windowVisibilityChanged(value);
}

void ViewWindow::setTitle(const std::string& text)
{
    title = text;
    if (titleBar)
        titleBar->setText(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
    if (sdlWindow)
        SDL_SetWindowTitle(sdlWindow, text.c_str());
}

void ViewWindow::setBorderless(bool borderless)
{
    if (!sdlWindow)
        return;
    const bool isBorderless = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_BORDERLESS) != 0;
    if (isBorderless != borderless)
        SDL_SetWindowBordered(sdlWindow, borderless ? SDL_FALSE : SDL_TRUE);
}

void ViewWindow::setClientSize(int w, int h)
{
    if (!sdlWindow)
        return;
    const bool hasCaption = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_BORDERLESS) == 0;
    if (!hasCaption && titleBar && titleBar->isVisible())
        h += kFrameHeight;
    SDL_SetWindowSize(sdlWindow, w, h);
    rememberedWidth = w;
    rememberedHeight = h;
}

void ViewWindow::release()
{
    // The GUI context goes first: its render target belongs to the render window's GL surface.
    if (VORN::GuiSystem* guiSystem = VORN::GuiSystem::getSingletonPtr()) {
        if (gui) {
            gui->context().setRootWindow(nullptr);
            guiSystem->destroyWindow(gui);
        }
        if (rootWindow)
            CEGUI::WindowManager::getSingleton().destroyWindow(rootWindow);
    }
    gui = nullptr;
    rootWindow = nullptr;
    titleBar = bottomBar = closeButton = nullptr;
    keyWindow = nullptr;
    if (VORN::Root* root = VORN::Root::getSingletonPtr())
        if (VORN::RenderSystem* system = root->getRenderSystem())
            if (!renderWindowName.empty() && system->getRenderTarget(renderWindowName))
                system->destroyRenderWindow(renderWindowName);
    renderWindow = nullptr;
    if (sdlWindow) {
        SDL_SetWindowHitTest(sdlWindow, nullptr, nullptr);
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    windowEventListeners.clear();
    mouseListeners.clear();
    keyboardListeners.clear();
    userEventListeners.clear();
    dialogs.clear();
    title.clear();
}

}  // namespace zel
