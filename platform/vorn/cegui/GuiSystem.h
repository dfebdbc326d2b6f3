// The GUI of the program's windows: CEGUI bootstrapped on a renderer backend, its resource
// groups and the "centre" scheme, validators on every edit box, and one GUI context per window,
// each with its own render target and input adapter.
//
// Resource groups: "Imagesets", "Fonts", "Schemes", "LookNFeel", "Layouts", "Animations" are the
// sub-folders of <resource>/CEGUIdatafiles (the defaults); Debian's CEGUI data is read in place
// through the groups "DebianImagesets", "DebianLookNFeel", "DebianSchemes", "DebianFonts"; the
// built GUI font is in "GeneratedFonts".
#pragma once

#include <CEGUI/Size.h>
#include <CEGUI/String.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vorn/cegui/GuiBackend.h"
#include "vorn/cegui/InputAggregator.h"

namespace CEGUI {
class GUIContext;
class RenderTarget;
class System;
class Window;
class WindowManager;
}  // namespace CEGUI

namespace VORN {

class SdlClipboard;

// Where the build put things: the source tree's resource/, Debian's CEGUI data and the built GUI
// font (GuiPaths.cpp, the one file that carries these paths).
std::string defaultGuiResourceRoot();
std::string defaultCeguiDataDir();
std::string defaultGuiFontDir();

struct GuiResourcePaths {
    std::string resourceRoot = defaultGuiResourceRoot();  // holds CEGUIdatafiles/
    std::string ceguiData = defaultCeguiDataDir();        // Debian's share/cegui-0.8.7
    std::string generatedFonts = defaultGuiFontDir();
    std::string logFile = "CEGUI.log";  // CEGUI's log, errors only
};

// The GUI of one window.
class GuiWindow {
public:
    CEGUI::GUIContext& context() { return *mContext; }
    InputAggregator& input() { return *mInput; }
    CEGUI::RenderTarget& target() { return *mTarget; }
    CEGUI::Sizef size() const { return mSize; }

private:
    friend class GuiSystem;
    CEGUI::GUIContext* mContext = nullptr;
    std::unique_ptr<InputAggregator> mInput;
    CEGUI::RenderTarget* mTarget = nullptr;
    CEGUI::Sizef mSize;
};

class GuiSystem {
public:
    // Bootstraps CEGUI on the backend (for OpenGL3 with the GL context current on the main
    // window), sets up the resource groups and loads the schemes. Throws CEGUI's exceptions.
    GuiSystem(std::unique_ptr<GuiBackend> backend, const CEGUI::Sizef& displaySize,
              const GuiResourcePaths& paths = GuiResourcePaths());
    ~GuiSystem();
    GuiSystem(const GuiSystem&) = delete;
    GuiSystem& operator=(const GuiSystem&) = delete;

    static GuiSystem* getSingletonPtr() { return sInstance; }

    CEGUI::System& system();
    CEGUI::WindowManager& windowManager();
    GuiBackend& backend() { return *mBackend; }

    // A window's GUI: context on its own target (default font "Font_small", tooltip type
    // "centre/Tooltip"), input adapter with the click time-outs set.
    GuiWindow* createWindow(const CEGUI::Sizef& size, float multiClickTime = 0.3333f);
    void destroyWindow(GuiWindow* window);
    void resizeWindow(GuiWindow* window, const CEGUI::Sizef& size);
    // The display size of the main window (CEGUI scales and clips by it).
    void setDisplaySize(const CEGUI::Sizef& size);

    // Draws one window's context into the current draw surface (its GL window must be current),
    // then runs the engine-state hook.
    void draw(GuiWindow* window);
    // Time for animations (the system) and for tooltips and key repeat (every context).
    void injectTimePulse(float seconds);
    // Called after every GUI draw: the engine forgets the GL state it had cached, since CEGUI
    // changed it behind its back (set to the render system's cache invalidation).
    void setEngineStateHook(std::function<void()> hook) { mEngineStateHook = std::move(hook); }

    // An image named name over an engine texture (by GL id), for "Image" properties of static
    // images; call again after the engine re-made the texture to re-point it.
    void showEngineTexture(const CEGUI::String& name, unsigned glTexture, const CEGUI::Sizef& size);
    void removeEngineTexture(const CEGUI::String& name);

    // Frees the windows destroyed so far (CEGUI's dead pool). When no live window is left it
    // does so in linear time (see the definition); use it where whole window trees go.
    static void freeDeadWindows();

    // Routes CEGUI's clipboard through SDL's (SDL's video subsystem must be up).
    void useSdlClipboard();

private:
    void setupResourceGroups(const GuiResourcePaths& paths);
    void loadSchemes();
    void loadFonts();
    static void constrainCursor(GuiWindow& window);

    static GuiSystem* sInstance;
    std::unique_ptr<GuiBackend> mBackend;
    std::vector<std::unique_ptr<GuiWindow>> mWindows;
    std::unique_ptr<SdlClipboard> mClipboard;
    bool mOwnsLogger = false;
    std::function<void()> mEngineStateHook;
};

}  // namespace VORN
