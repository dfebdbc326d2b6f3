// The main window's viewports: making them, showing their render textures in image windows,
// laying them out in the view area, the pick ray through a window pixel, the view overlay, the
// start of an armed view drag, the background colour and the mouse cursor.
#include <CEGUI/CEGUI.h>
#include <SDL2/SDL_video.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "model/CollisionManager3.h"
#include "model/CollisionObjectContainer3.h"
#include "render/RenderManager.h"
#include "ui/GUI_Main.h"
#include "ui/SideBarManager.h"
#include "ui/ToolBarManager.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/core/Camera.h"
#include "vorn/gl/GL3PlusTextureManager.h"

namespace zel {

namespace {

// The counter only goes up, so a number is not handed out twice in one run and the image names
// built from it in makeViewport stay distinct, even when a viewport record is made anew.
int& runningViewportNumber()
{
    static int n = 0;
    return n;
}

// Starts at 1, so a first setBackgroundColourIndex(1) counts as no change and neither redraws nor
// saves.
int& currentBackgroundIndex()
{
    static int index = 1;
    return index;
}

// Holds the state last applied by updateMouseCursor. It starts at 0, so until some other state is
// wanted the cursor image and the system pointer are left untouched.
int& lastCursorState()
{
    static int state = 0;
    return state;
}

// A null texture, or one that is not a GL3PlusTexture, gives 0, which is GL's number for no
// texture. Callers therefore need no check of their own before comparing or showing the result.
unsigned glTextureOf(const VORN::TexturePtr& texture)
{
    auto* gl = dynamic_cast<VORN::GL3PlusTexture*>(texture.get());
    return gl ? gl->getGLID() : 0u;
}

}  // namespace

int GUI_Main::backgroundColourIndex() { return currentBackgroundIndex(); }

int GUI_Main::cursorState() { return lastCursorState(); }

// ---- viewport records ------------------------------------------------------------------------------

void GUI_Main::ViewPortStruct::postRender(RenderPackage*) { onRendered(); }

// Runs after each render of the package and compares the target's GL number with the one
// showTarget last handed to the image. The GuiSystem test matters: without a GuiSystem, showTarget
// leaves shownTexture unchanged but still requests a redraw, so a mismatch would ask for another
// frame after each one.
void GUI_Main::ViewPortStruct::onRendered()
{
    // The target may have been re-made by someone else (a video export draws at the video's
    // size): the image never keeps showing a texture that is gone.
    if (imageWindow && package && package->targets[0] && VORN::GuiSystem::getSingletonPtr() &&
        glTextureOf(package->targets[0]) != shownTexture) {
        showTarget();
        return;
    }
    if (imageWindow)
        imageWindow->invalidate();
}

// Fits the render target to the image window's size in whole pixels; fractions are cut off, so
// 801.7 becomes 801. A collapsed window with a zero side keeps its old target, since a target
// needs at least one pixel each way, but the image is still re-pointed.
void GUI_Main::ViewPortStruct::resize()
{
    if (!imageWindow)
        return;
    const CEGUI::Sizef size = imageWindow->getPixelSize();
    const int width = int(size.d_width), height = int(size.d_height);
    if (package && width > 0 && height > 0)
        package->resize(uint32_t(width), uint32_t(height));
    showTarget();
}

void GUI_Main::ViewPortStruct::showTarget()
{
    if (!imageWindow)
        return;
    VORN::GuiSystem* gui = VORN::GuiSystem::getSingletonPtr();
    if (gui) {
        // The texture is re-pointed every time: a resize re-makes the engine's target.
        unsigned glTexture = 0;
        // Without a target the image is shown with texture 0 and a 1 by 1 size, so the size passed
        // on is never zero.
        CEGUI::Sizef textureSize(1.0f, 1.0f);
        if (package && package->targets[0]) {
            glTexture = glTextureOf(package->targets[0]);
            textureSize = CEGUI::Sizef(float(package->targets[0]->getWidth()), float(package->targets[0]->getHeight()));
        }
        gui->showEngineTexture(imageName, glTexture, textureSize);
        // onRendered compares against this value, so it must be updated together with the image; a
        // stale number would send each render back through showTarget.
        shownTexture = glTexture;
        CEGUI::System& system = CEGUI::System::getSingleton();
        // CEGUI's getTexture throws for an unknown name, hence the test first. The pointer is
        // fetched anew on each call because the texture behind the name may have changed.
        texture = system.getRenderer()->isTextureDefined(imageName) ? &system.getRenderer()->getTexture(imageName)
                                                                    : nullptr;
        imageWindow->setProperty("Image", imageName);
    }
    imageWindow->invalidate();
    requestRedraw();
}

// Fills a record owned by the caller: image window first, then the render package. The record is
// reset at the start, so its earlier pointers are overwritten and the caller must be finished with
// them.
GUI_Main::ViewPortStruct& GUI_Main::makeViewport(ViewPortStruct& viewport, CEGUI::Window* parent)
{
    viewport = ViewPortStruct();
    const int n = runningViewportNumber()++;
    viewport.imageName = "viewport_cegui_img" + std::to_string(n);
    // The image name is registered with no texture yet, so that the window can refer to it before
    // the first target has been rendered.
    if (VORN::GuiSystem* gui = VORN::GuiSystem::getSingletonPtr())
        gui->showEngineTexture(viewport.imageName, 0, CEGUI::Sizef(1.0f, 1.0f));

    CEGUI::Window* image = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage", "");
    image->setProperty("BackgroundEnabled", "true");
    image->setProperty("FrameEnabled", "false");
    if (CEGUI::ImageManager::getSingleton().isDefined(viewport.imageName))
        image->setProperty("Image", viewport.imageName);
    image->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    if (parent)
        parent->addChild(image);
    // The image lies under what is laid over the view (the side bar): activating it on a press
    // must not bring it in front of them.
    image->setZOrderingEnabled(false);
    viewport.imageWindow = image;

    using CEGUI::Event;
    using CEGUI::Window;
    image->subscribeEvent(Window::EventMouseWheel, Event::Subscriber(&GUI_Main::onViewportScroll, this));
    image->subscribeEvent(Window::EventMouseButtonDown, Event::Subscriber(&GUI_Main::onViewportPress, this));
    // The input adapter's activation, raised on every release (0.8.7's click is not).
    image->subscribeEvent(VORN::GuiEvents::CursorActivate, Event::Subscriber(&GUI_Main::onViewportClick, this));
    image->subscribeEvent(Window::EventMouseMove, Event::Subscriber(&GUI_Main::onViewportPointerMove, this));
    image->subscribeEvent(CEGUI::String("SemanticEvent"), Event::Subscriber(&GUI_Main::onViewportSemantic, this));
    image->subscribeEvent(Window::EventMouseEntersSurface, Event::Subscriber(&GUI_Main::onViewportEntered, this));
    image->subscribeEvent(Window::EventMouseLeavesSurface, Event::Subscriber(&GUI_Main::onViewportLeft, this));

    // Without a render manager or scene the viewport still gets its image window but no package,
    // which is why the other methods test package before using it.
    if (RenderManager* render = RenderManager::getSingletonPtr(); render && render->sceneManager) {
        viewport.package = render->createRenderPackage();
        viewport.package->backgroundColour = backgroundColour();
        // The package keeps the address of the record itself. The record must not move or be
        // destroyed while the package can still call its listeners.
        viewport.package->listeners.push_back(&viewport);
    }
    return viewport;
}

GUI_Main::ViewPortStruct* GUI_Main::currentViewportRecord()
{
    return currentViewport < viewports.size() ? &viewports[currentViewport] : nullptr;
}

RenderPackage* GUI_Main::currentPackage() const
{
    return currentViewport < viewports.size() ? viewports[currentViewport].package : nullptr;
}

// Gives left, top, width and height in window pixels. The unclipped rectangle is used so that a
// parent covering part of the image does not shift the fractions buildPickRay works out. With no
// usable viewport all four are zero, which buildPickRay rejects.
std::array<float, 4> GUI_Main::viewportPixelRect() const
{
    if (currentViewport >= viewports.size() || !viewports[currentViewport].imageWindow)
        return {0, 0, 0, 0};
    const CEGUI::Rectf rect = viewports[currentViewport].imageWindow->getUnclippedOuterRect().get();
    return {rect.left(), rect.top(), rect.getWidth(), rect.getHeight()};
}

// Turns a window pixel into fractions of the current viewport and asks the camera for the ray
// there. With the viewport at left 200 and 800 wide, x = 600 gives u = 0.5. The edges 0 and 1
// count as inside. On false the ray is left as the caller passed it.
bool GUI_Main::buildPickRay(int x, int y, VORN::Ray& ray) const
{
    const RenderPackage* package = currentPackage();
    const auto [left, top, w, h] = viewportPixelRect();
    if (!package || !package->camera || w <= 0 || h <= 0)
        return false;
    const float u = (float(x) - left) / w, v = (float(y) - top) / h;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
        return false;
    ray = package->camera->getCameraToViewportRay(u, v);
    return true;
}

// The length that five target pixels cover in the camera's orthographic window, so the catch range
// looks the same at each zoom. A window height of 100 units on a 500 pixel target gives 1.0.
// Without a camera or a target with height the tolerance is 0.
float GUI_Main::pickTolerance() const
{
    const RenderPackage* package = currentPackage();
    if (!package || !package->camera || !package->targets[0] || package->targets[0]->getHeight() == 0)
        return 0.0f;
    return package->camera->getOrthoWindowHeight() * 5.0f / float(package->targets[0]->getHeight());
}

// ---- layout of the viewports -----------------------------------------------------------------------

void GUI_Main::layoutViewports()
{
    // A call that arrives while a layout is running returns at once, so window changes made below
    // cannot start a nested pass.
    if (layoutBusy_)
        return;
    layoutBusy_ = true;
    updating = true;
    // Visibility and area are settled for all viewports before the second loop, which picks the
    // visible ones and measures their pixel size. Only the current viewport stays shown and
    // enabled, so the others cost no rendering.
    for (size_t i = 0; i < viewports.size(); ++i) {
        ViewPortStruct& viewport = viewports[i];
        const bool current = i == currentViewport;
        if (viewport.imageWindow)
            viewport.imageWindow->setVisible(current);
        if (viewport.package)
            viewport.package->enabled = current;
        if (current && viewport.imageWindow)
            viewport.imageWindow->setArea(
                CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    }
    bool currentResized = false;
    for (size_t i = 0; i < viewports.size(); ++i) {
        ViewPortStruct& viewport = viewports[i];
        if (!viewport.imageWindow || !viewport.imageWindow->isVisible())
            continue;
        viewport.resize();
        if (viewport.package)
            viewport.package->enabled = true;
        currentResized = currentResized || i == currentViewport;
    }
    // Reached when the current viewport has no visible image window to resize. Selecting it again
    // refreshes the frame colours and the graphics system's viewPackage; an index out of range
    // does nothing.
    if (!currentResized)
        setCurrentViewport(currentViewport);
    updating = false;
    layoutBusy_ = false;
}

// Changes the selection only: which image is visible and which package renders is decided by
// layoutViewports, so a layout must follow for the switch to show. An index out of range keeps the
// old selection.
void GUI_Main::setCurrentViewport(size_t index)
{
    if (index >= viewports.size())
        return;
    for (size_t i = 0; i < viewports.size(); ++i)
        if (viewports[i].imageWindow)
            viewports[i].imageWindow->setProperty("FrameColours", i == index ? "FFFFFF00" : "FFBFBFBF");
    currentViewport = index;
    if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr())
        system->viewPackage = viewports[index].package;
}

void GUI_Main::setBackgroundColourIndex(int index)
{
    // Values outside the three colours are pulled to the nearest end, 7 to 2 and -3 to 0, before
    // the comparison, so what is stored and saved stays in range.
    index = std::clamp(index, 0, 2);
    if (index == currentBackgroundIndex())
        return;
    currentBackgroundIndex() = index;
    for (ViewPortStruct& viewport : viewports)
        if (viewport.package)
            viewport.package->backgroundColour = backgroundColourAt(index);
    requestRedraw();
    // The key must stay exactly as spelled, or values already saved under it are no longer found.
    setSettingValue(currentUserName(), "BackgroundCoulorIndex", std::to_string(index));
}

// ---- resize ---------------------------------------------------------------------------------------

void GUI_Main::windowResized(int width, int height)
{
    // Never inside the window event: the next frame lays out and, for a real size, probes.
    layoutPending = true;
    // Several resize events before that frame overwrite one another, so only the last size is
    // kept.
    pendingWidth = width;
    pendingHeight = height;
}

void GUI_Main::layoutWindow(int width, int height)
{
    // Cleared before the work starts, so that a resize reported during the layout sets it again
    // and is not lost.
    layoutPending = false;
    layoutAreas();
    if (toolBarManager)
        toolBarManager->relayout(nullptr);
    // Repeated because the tool bars have just been laid out again; the areas must be up to date
    // before layoutViewports measures the image windows inside them.
    layoutAreas();
    layoutViewports();
    // Iterates over a copy, so a panel may register or unregister panels in onResized without
    // breaking the loop. The copy holds plain pointers, so no panel may be destroyed meanwhile.
    // Negative sizes become 0 before the cast, which would otherwise turn -1 into 4294967295.
    for (GUI_Base* panel : std::vector<GUI_Base*>(registeredPanels))
        panel->onResized(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)));
    if (sideBar)
        sideBar->layoutButtons();
    if (width > 0 && height > 0)
        probePending = true;
}

// ---- view overlay -----------------------------------------------------------------------------------

void GUI_Main::showViewOverlay(bool show)
{
    if (!viewOverlay)
        return;
    if (!show) {
        viewOverlay->setVisible(false);
        return;
    }
    // The rectangle is left, top, right, bottom, taken from the plane distances with the first two
    // negated: distances 4, 3, 4, 3 give -4, -3, 4, 3. Without a camera the previous rectangle is
    // kept.
    if (const RenderPackage* package = currentPackage(); package && package->camera) {
        const VORN::Plane* planes = package->camera->getFrustumPlanes();
        overlayRect = {-planes[VORN::FRUSTUM_PLANE_LEFT].d, -planes[VORN::FRUSTUM_PLANE_TOP].d,
                       planes[VORN::FRUSTUM_PLANE_RIGHT].d, planes[VORN::FRUSTUM_PLANE_BOTTOM].d};
    }
    viewOverlay->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    viewOverlay->setVisible(true);
}

// ---- armed view drags ---------------------------------------------------------------------------

void GUI_Main::startViewDrag()
{
    // Bits 0x10, 0x20 and 0x40 arm a drag, and bits 0x1, 0x2 and 0x4 mark the matching one as
    // running. If several are armed, the lowest wins: 0x50 starts 0x1.
    uint32_t drag = 0;
    if (mode & 0x10)
        drag = 0x1;
    else if (mode & 0x20)
        drag = 0x2;
    else if (mode & 0x40)
        drag = 0x4;
    if (!drag)
        return;
    if (selectionRectangle)
        selectionRectangle->setVisible(false);
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    if (collisions)
        collisions->clearHighlights();
    // Replaces any running drag but leaves the armed bits, so 0x40 becomes 0x44. It must come
    // before updateMouseCursor, which reads mode to choose the cursor.
    mode = (mode & ~0x7u) | drag;
    // This drag gets its focus point from what lies under the pointer. If the pointer is outside
    // the viewport or nothing is hit, the old focus point stays.
    if (drag == 0x4 && collisions) {
        RenderPackage* package = currentPackage();
        VORN::Ray ray;
        if (package && package->camera && buildPickRay(pointerX, pointerY, ray)) {
            CollisionHitList hits;
            collisions->pickObjects(hits, ray, (package->displayFlags & 0x1) != 0, pickTolerance(), false);
            if (!hits.empty() && !hits.front().items.empty()) {
                const float distance = hits.front().items.front().distance;
                // Only the depth of the hit is used: the focus goes on the ray through the view's
                // centre, not on the hit itself. A hit at distance 12 near a corner puts it 12
                // along the centre ray.
                const VORN::Ray centre = package->camera->getCameraToViewportRay(0.5f, 0.5f);
                package->focusPoint = centre.getPoint(distance);
            }
        }
    }
    // Bit 0x80000 keeps the capture alive through the drag.
    if (collisions && !(mode & 0x80000))
        collisions->resetCapture();
    updateMouseCursor();
}

// ---- cursor -----------------------------------------------------------------------------------------

int GUI_Main::wantedCursorState() const
{
    // A window without the keyboard focus gets no key releases and must not keep the pointer:
    // the plain arrow, the system pointer shown and free.
    if (const AppWindow* app = AppWindow::getSingletonPtr(); app && app->mainSdlWindow())
        if (!(SDL_GetWindowFlags(app->mainSdlWindow()) & SDL_WINDOW_INPUT_FOCUS))
            return 0;
    bool overView = false;
    if (pointerInWindow) {
        const CEGUI::Vector2f position{float(pointerX), float(pointerY)};
        for (CEGUI::Window* area : viewArea)
            if (area && area->isEffectiveVisible() && area->getUnclippedOuterRect().get().isPointInRect(position))
                overView = true;
    }
    if (!overView)
        return 0;
    if (formatBrush)
        return 3;
    // While a drag runs, the armed bits are ignored so that the cursor shows the running one. With
    // mode 0x24 the mask leaves 0x4 and the result is 6; unmasked, bit 0x20 would give 4.
    const uint32_t m = (mode & 0x7) ? (mode & ~0x70u) : mode;
    if (m & 0x11)
        return 5;
    // Bit 0x200 holds back cursors 4 and 6 but not 5, which was decided above; the Alt and Ctrl
    // tests still apply.
    if (!(mode & 0x200)) {
        if (m & 0x22)
            return 4;
        if (m & 0x44)
            return 6;
    }
    if (altHeld)
        return 1;
    if (ctrlHeld)
        return 2;
    return 0;
}

void GUI_Main::updateMouseCursor()
{
    // Applies a cursor only when the state changes, so it is cheap to call often.
    const int state = wantedCursorState();
    if (state == lastCursorState())
        return;
    lastCursorState() = state;
    CEGUI::Window* root = rootWindow();
    if (root && CEGUI::System::getSingletonPtr()) {
        CEGUI::MouseCursor& cursor = root->getGUIContext().getMouseCursor();
        // cursorImages_: alt, ctrl, format, zoom, pan, rotate.
        const CEGUI::Image* image = nullptr;
        switch (state) {
        case 1: image = cursorImages_[0]; break;
        case 2: image = cursorImages_[1]; break;
        case 3: image = cursorImages_[2]; break;
        case 4: image = cursorImages_[3]; break;
        case 5: image = cursorImages_[4]; break;
        case 6: image = cursorImages_[5]; break;
        default: break;
        }
        CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
        // Covers state 0 as well as a cursor image that is not loaded. If this image is not
        // defined either, the cursor keeps the one it had.
        if (!image && images.isDefined("centre/nullMouseArrow"))
            image = &images.get("centre/nullMouseArrow");
        if (image) {
            // The default serves windows that set no cursor of their own; setting the current
            // image too makes the change show at once instead of at the next window change.
            cursor.setDefaultImage(image);
            cursor.setImage(image);
        }
        root->getGUIContext().markAsDirty();
    }
    // The system pointer is shown only in state 0; in the other states the GUI's own cursor stands
    // in for it, so both are not seen together.
    if (setSystemPointerVisible)
        setSystemPointerVisible(state == 0);
}

}  // namespace zel
