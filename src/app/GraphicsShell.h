// What the graphics system needs of the engine and the windows: built, torn down and rebuilt
// around a restart, and the window work of one frame. The application installs the real one;
// tests install one that records the calls.
#pragma once

namespace VORN {
class SceneManager;
}

namespace zel {

class HlmsDR;
class HlmsLE;

class GraphicsShell {
public:
    virtual ~GraphicsShell() = default;

    // ---- engine and windows ------------------------------------------------------------------
    // Root, render system, main render window, resources, scene manager, GUI of the main window.
    // False when no usable render system exists (the user has been told).
    virtual bool setUpRendering() = 0;
    virtual void destroyEngine() = 0;
    virtual void createMainWindow() = 0;
    virtual void destroyMainWindow() = 0;
    // Drops the pending window-system events meant for the windows and widgets a new project
    // replaces; what the user typed meanwhile stays queued for the new project.
    virtual void drainEvents() = 0;
    // Raises (+1) or lowers (-1) the suspension of event handling.
    virtual void changeEventSuspension(int delta) = 0;

    // ---- one frame ---------------------------------------------------------------------------
    virtual void beginFrame() = 0;
    // Busy frames only keep the window system's queue moving.
    virtual void pumpOnly() = 0;
    // GUI update and time pulse, input routing, detached view windows.
    virtual void updateInput(float seconds) = 0;
    // The 3D view.
    virtual void renderScene(float seconds) = 0;
    virtual void endFrame() = 0;
    // The main window's GUI, shown when it was drawn.
    virtual void drawGui() = 0;
    // Draws at once the windows whose GUI changed (the detached view windows and the main window)
    // and shows them, for a long operation about to hold the application thread.
    virtual void redrawNow() {}

    virtual bool mainWindowVisible() = 0;
    // The engine's scene manager while the engine exists.
    virtual VORN::SceneManager* sceneManager() { return nullptr; }
    // The program's two material systems, registered with the engine while it exists (the
    // engine owns them).
    virtual HlmsDR* hlmsDR() { return nullptr; }
    virtual HlmsLE* hlmsLE() { return nullptr; }
};

}  // namespace zel
