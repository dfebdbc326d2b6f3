#include "app/OverlayWiring.h"

#include <SDL2/SDL_events.h>

#include <algorithm>

#include "render/overlay/GUIManager.h"

namespace zel {

OverlayWiring::OverlayWiring(AppWindow& window) : window_(window)
{
    if (!GUIManager::getSingletonPtr())
        manager_ = std::make_unique<GUIManager>();
    window_.keyboardListeners.push_back(this);
    window_.mainWindowEventListeners.push_back(this);
    window_.overlayCharHandler = [](char16_t unit) {
        GUIManager* gui = GUIManager::getSingletonPtr();
        return gui && gui->injectChar(unit);
    };
}

OverlayWiring::~OverlayWiring()
{
    std::erase(window_.keyboardListeners, static_cast<KeyboardListener*>(this));
    std::erase(window_.mainWindowEventListeners, static_cast<WindowEventListener*>(this));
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

bool OverlayWiring::keyPressed(const SDL_KeyboardEvent& event)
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
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->onViewportResized(float(width), float(height));
}

}  // namespace zel
