// The in-scene overlay in the running program: the GUI manager made with the engine's scene,
// driven once a frame, told the main window's size, and offered the keys, typed text and
// clipboard commands of the main window while one of its texts is being edited.
#pragma once

#include <memory>

#include "app/AppWindow.h"

namespace VORN {
class SceneManager;
}

namespace zel {

class GUIManager;

class OverlayWiring : public KeyboardListener, public WindowEventListener {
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

private:
    AppWindow& window_;
    std::unique_ptr<GUIManager> manager_;
};

}  // namespace zel
