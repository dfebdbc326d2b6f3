// The engine and the windows of the running program behind the graphics system: the engine root
// with its OpenGL render system, resource locations and scene manager, the main window's render
// window and GUI, and the window work of each frame.
#pragma once

#include <memory>
#include <string>

#include "app/GraphicsShell.h"

namespace VORN {
class ArchiveManager;
class GL3PlusRenderSystem;
class ResourceGroupManager;
class Root;
class SceneManager;
}  // namespace VORN

namespace zel {

class AppWindow;
class GUI_Console;
class GUI_Main;
class OverlayWiring;
class CaptureWiring;
class AnimationWiring;
class ClashWiring;

class AppShell : public GraphicsShell {
public:
    AppShell(AppWindow& window, GUI_Console* console);
    ~AppShell() override;

    bool setUpRendering() override;
    void destroyEngine() override;
    void createMainWindow() override;
    void destroyMainWindow() override;
    void drainEvents() override;
    void changeEventSuspension(int delta) override;
    void beginFrame() override {}
    void pumpOnly() override;
    void updateInput(float seconds) override;
    void renderScene(float) override {}
    void endFrame() override;
    void drawGui() override;
    void redrawNow() override;
    bool mainWindowVisible() override;
    VORN::SceneManager* sceneManager() override { return sceneManager_; }
    HlmsDR* hlmsDR() override { return hlmsDR_; }
    HlmsLE* hlmsLE() override { return hlmsLE_; }

    // Why the last set-up failed; empty after a good one.
    const std::string& failure() const { return failure_; }
    CaptureWiring* capture() const { return capture_.get(); }
    GUI_Main* mainWindow() const { return main_.get(); }
    // Lays the main window out again at its current size (after a video export drew at another).
    void relayoutMainWindow();
    AnimationWiring* animation() const { return animation_.get(); }
    ClashWiring* clash() const { return clash_.get(); }

private:
    bool buildEngine();
    void setupResources();
    void loadResources(VORN::GL3PlusRenderSystem& renderSystem);
    // The object manager's hooks into the main window (null: unhooked).
    void wireObjectManager(GUI_Main* main);

    AppWindow& window_;
    GUI_Console* console_;
    std::unique_ptr<VORN::ArchiveManager> archives_;
    std::unique_ptr<VORN::ResourceGroupManager> groups_;
    std::unique_ptr<VORN::Root> root_;
    VORN::SceneManager* sceneManager_ = nullptr;
    HlmsDR* hlmsDR_ = nullptr;  // owned by the render system's material-system manager
    HlmsLE* hlmsLE_ = nullptr;
    std::unique_ptr<GUI_Main> main_;
    // The in-scene overlay: made with the shell, started with each main window.
    std::unique_ptr<OverlayWiring> overlay_;
    // Point capture: the scene query manager, driven each frame, and the pointer's captures.
    std::unique_ptr<CaptureWiring> capture_;
    // The assembly animation: its manager with each main window, advanced once a frame, and the
    // video export.
    std::unique_ptr<AnimationWiring> animation_;
    // The bar clash check: compute jobs and the clash processor, tied to each engine build.
    std::unique_ptr<ClashWiring> clash_;
    std::string failure_;
    bool firstMainWindow_ = true;
};

}  // namespace zel
