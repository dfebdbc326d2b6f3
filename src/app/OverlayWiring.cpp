#include "app/OverlayWiring.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_video.h>

#include <algorithm>
#include <limits>

#include "render/GUIElement.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/OverlayEvents.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Ray.h"

namespace zel {

OverlayWiring::OverlayWiring(AppWindow& window) : window_(window)
{
    if (!GUIManager::getSingletonPtr())
        manager_ = std::make_unique<GUIManager>();
    window_.keyboardListeners.push_back(this);
    window_.mainWindowEventListeners.push_back(this);
    window_.mainMouseListeners.push_back(this);
    window_.overlayKeyHandler = &OverlayWiring::offerKeyPress;
    window_.overlayCharHandler = [](char16_t unit) {
        GUIManager* gui = GUIManager::getSingletonPtr();
        return gui && gui->injectChar(unit);
    };
}

OverlayWiring::~OverlayWiring()
{
    std::erase(window_.keyboardListeners, static_cast<KeyboardListener*>(this));
    std::erase(window_.mainWindowEventListeners, static_cast<WindowEventListener*>(this));
    std::erase(window_.mainMouseListeners, static_cast<MouseListener*>(this));
    window_.overlayKeyHandler = nullptr;
    window_.overlayCharHandler = nullptr;
    stop();
}

void OverlayWiring::start(VORN::SceneManager* scene, int width, int height)
{
    if (GUIManager* gui = GUIManager::getSingletonPtr()) {
        gui->init(scene);
        if (width > 0 && height > 0)
            gui->onViewportResized(float(width), float(height));
    }
}

void OverlayWiring::stop()
{
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->shutdown();
}

void OverlayWiring::update()
{
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->update();
}

bool OverlayWiring::keyPressed(const SDL_KeyboardEvent& event) { return offerKeyPress(event); }

bool OverlayWiring::offerKeyPress(const SDL_KeyboardEvent& event)
{
    GUIManager* gui = GUIManager::getSingletonPtr();
    if (!gui)
        return false;
    // Ctrl (or Alt, GUI or a lock state) with C, X or V: the overlay's clipboard first.
    if (event.keysym.mod > 63) {
        switch (event.keysym.scancode) {
        case SDL_SCANCODE_C: return gui->copy();
        case SDL_SCANCODE_X: return gui->cut();
        case SDL_SCANCODE_V: return gui->paste();
        default: break;
        }
    }
    // While a text is edited its keys act on release; the presses belong to nobody else.
    return gui->isEditing();
}

bool OverlayWiring::keyReleased(const SDL_KeyboardEvent& event)
{
    GUIManager* gui = GUIManager::getSingletonPtr();
    return gui && gui->injectKeyUp(event);
}

void OverlayWiring::windowResized(int width, int height)
{
    // The overlay is drawn into the view's image, which the main window sizes in its next frame:
    // its size then, else the window's.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->currentPackage()) {
        if (const RenderPackage* package = main->currentPackage(); package->targets[0]) {
            width = int(package->targets[0]->getWidth());
            height = int(package->targets[0]->getHeight());
        }
    }
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->onViewportResized(float(width), float(height));
}

// --- pointer ------------------------------------------------------------------------------------

bool OverlayWiring::rayAt(int x, int y, VORN::Ray& ray) const
{
    // The view lies inside the main window: its image gives the ray.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->currentPackage())
        return main->buildPickRay(x, y, ray);
    RenderManager* render = RenderManager::getSingletonPtr();
    if (!render || render->packages.empty() || !render->packages.front()->camera)
        return false;
    // Without a main window the 3D view fills the operating-system window.
    int width = 0, height = 0;
    if (window_.mainSdlWindow())
        SDL_GetWindowSize(window_.mainSdlWindow(), &width, &height);
    if (width <= 0 || height <= 0)
        return false;
    ray = render->packages.front()->camera->getCameraToViewportRay(float(x) / float(width), float(y) / float(height));
    return true;
}

bool OverlayWiring::pointerPressed(const VORN::Ray& ray)
{
    GUIManager* gui = GUIManager::getSingletonPtr();
    if (!gui)
        return false;
    pressed_.reset();
    // Held for the call: the pick handler may close the list or destroy its opener.
    if (const std::shared_ptr<TextListItem> list = gui->dropList; list && list->visible && gui->listHoverEnabled) {
        const int32_t option = list->optionAt(ray);
        if (option >= 0) {
            list->selectOption(option);
            list->fireEvent(kEventOptionPicked);
            return true;
        }
    }
    std::shared_ptr<GUIElement> nearest;
    float best = std::numeric_limits<float>::max();
    for (const std::shared_ptr<GUIElement>& element : gui->elementSnapshot()) {
        VORN::Vector3 hit;
        const auto [hitIt, distance] = element->rayHit(ray, hit);
        if (hitIt && distance < best) {
            best = distance;
            nearest = element;
        }
    }
    if (!nearest)
        return false;
    pressed_ = nearest;
    nearest->onPointerPressed(ray);
    return true;
}

void OverlayWiring::pointerMoved(const VORN::Ray& ray, bool buttonHeld)
{
    GUIManager* gui = GUIManager::getSingletonPtr();
    if (!gui)
        return;
    if (buttonHeld) {
        if (const std::shared_ptr<GUIElement> element = pressed_.lock())
            element->onPointerDragged(ray);
        return;
    }
    if (const std::shared_ptr<TextListItem> list = gui->dropList; list && list->visible && gui->listHoverEnabled) {
        const int32_t option = list->optionAt(ray);
        if (option >= 0)
            list->selectOption(option);
    }
}

void OverlayWiring::mousePressed(const SDL_Event& event)
{
    VORN::Ray ray;
    if (event.button.button == SDL_BUTTON_LEFT && rayAt(event.button.x, event.button.y, ray))
        pointerPressed(ray);
}

void OverlayWiring::mouseReleased(const SDL_Event& event)
{
    if (event.button.button == SDL_BUTTON_LEFT)
        pressed_.reset();
}

void OverlayWiring::mouseMoved(const SDL_Event& event)
{
    VORN::Ray ray;
    if (rayAt(event.motion.x, event.motion.y, ray))
        pointerMoved(ray, (event.motion.state & SDL_BUTTON_LMASK) != 0);
}

}  // namespace zel
