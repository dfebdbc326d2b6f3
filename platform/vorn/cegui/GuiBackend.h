// What the GUI system needs of a CEGUI renderer: CEGUI's OpenGL3 renderer in our context (the
// program) or CEGUI's null renderer (headless tests of GUI logic). The OpenGL3 backend lives in
// its own file because CEGUI's GL headers (GLEW) and libepoxy cannot meet in one file.
#pragma once

#include <CEGUI/Size.h>
#include <CEGUI/String.h>

#include <memory>

namespace CEGUI {
class Renderer;
class RenderTarget;
class Texture;
}  // namespace CEGUI

namespace VORN {

class GuiBackend {
public:
    virtual ~GuiBackend() = default;

    // Creates the renderer and the CEGUI system for a display of the given size.
    virtual CEGUI::Renderer& bootstrap(const CEGUI::Sizef& displaySize) = 0;
    // Destroys the CEGUI system and the renderer.
    virtual void shutdown() = 0;

    // A render target covering a window of the given size, for that window's GUI context.
    virtual CEGUI::RenderTarget* createWindowTarget(const CEGUI::Sizef& size) = 0;
    virtual void destroyWindowTarget(CEGUI::RenderTarget* target) = 0;
    virtual void setTargetSize(CEGUI::RenderTarget* target, const CEGUI::Sizef& size) = 0;

    // A CEGUI texture over an engine texture (a GL texture id); called again with a new id and
    // size after the engine re-made the texture (on resize).
    virtual CEGUI::Texture& showEngineTexture(const CEGUI::String& name, unsigned glTexture,
                                              const CEGUI::Sizef& size) = 0;

    // Drops the CEGUI texture of an engine texture; the GL texture stays the engine's.
    virtual void releaseEngineTexture(const CEGUI::String& name) = 0;

    // Around the drawing of GUI contexts; the renderer forgets what it knew of the GL state
    // first, as the engine has drawn in between.
    virtual void beginDraw() = 0;
    virtual void endDraw() = 0;

    // Whether the renderer puts pixels anywhere: the null renderer's textures hold nothing and
    // its drawing draws nothing.
    virtual bool drawsPixels() const { return true; }

    static std::unique_ptr<GuiBackend> createNull();
    static std::unique_ptr<GuiBackend> createOpenGL3();
};

}  // namespace VORN
