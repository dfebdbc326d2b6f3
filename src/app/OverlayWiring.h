// The in-scene overlay in the running program: the GUI manager made with the engine's scene,
// driven once a frame, told the main window's size, and offered the keys, typed text and
// clipboard commands of the main window while one of its texts is being edited, and the main
// window's pointer (presses and drags on standalone labels, hover and picks on the drop list).
#pragma once

#include <memory>

#include "app/AppWindow.h"

namespace VORN {
class Ray;
class SceneManager;
}

namespace zel {

class GUIElement;
class GUIManager;

class OverlayWiring : public KeyboardListener, public WindowEventListener, public MouseListener {
public:
    explicit OverlayWiring(AppWindow& window);
    ~OverlayWiring() override;
    OverlayWiring(const OverlayWiring&) = delete;
    OverlayWiring& operator=(const OverlayWiring&) = delete;

    // Once the engine's scene exists: the manager's fonts, root node and drop list.
    void start(VORN::SceneManager* scene, int width, int height);
    // Before the engine goes: nodes, fonts, elements and batches are let go.
    void stop();
    void update();

    bool keyPressed(const SDL_KeyboardEvent& event) override;
    bool keyReleased(const SDL_KeyboardEvent& event) override;
    void windowResized(int width, int height) override;

    // ---- pointer ------------------------------------------------------------------------------
    // A left press on an option of the open drop list highlights and picks it (the pick event);
    // elsewhere it goes to the nearest standalone element the ray hits, which starts editing
    // there and is dragged with the button held. A move without the button highlights the
    // option under the pointer while the manager allows it.
    void mousePressed(const SDL_Event& event) override;
    void mouseReleased(const SDL_Event& event) override;
    void mouseMoved(const SDL_Event& event) override;
    // The same for a world ray (also the way in for tests): true when the overlay took it.
    bool pointerPressed(const VORN::Ray& ray);
    void pointerMoved(const VORN::Ray& ray, bool buttonHeld);

    // Presses offered first by the main window: clipboard keys of an edited text, and every
    // press while a text is edited.
    static bool offerKeyPress(const SDL_KeyboardEvent& event);

private:
    // The ray under a main-window position through the camera of the first render package;
    // false without one.
    bool rayAt(int x, int y, VORN::Ray& ray) const;

    AppWindow& window_;
    std::unique_ptr<GUIManager> manager_;
    std::weak_ptr<GUIElement> pressed_;
};

}  // namespace zel
