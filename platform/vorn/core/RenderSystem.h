// The abstract render system: configuration options, render targets and windows, the buffer
// and texture managers, and the calls the scene makes while drawing. Backends (the in-memory
// one here, OpenGL elsewhere) fill in the drawing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Math.h"
#include "vorn/core/NameValuePairList.h"
#include "vorn/core/RenderSystemTypes.h"

namespace VORN {

class Camera;
class Matrix4;
class MovableObject;
class MultiRenderTarget;
class Renderable;
class RenderTarget;
class RenderWindow;
class SceneManager;
class TextureManager;
class VaoManager;
class Viewport;

class RenderSystem {
public:
    RenderSystem();
    virtual ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    virtual const std::string& getName() const = 0;

    // Options by name (for example "sRGB Gamma Conversion" = "No"). An unknown name raises the
    // engine exception; the backend declares its options in its constructor.
    void setConfigOption(const std::string& name, const std::string& value);
    const NameValuePairList& getConfigOptions() const { return mOptions; }

    // Starts the system: makes the buffer and texture managers, and a window when asked to.
    virtual RenderWindow* _initialise(bool autoCreateWindow, const std::string& windowTitle);
    // Destroys every target and the managers; called by the root before deleting the system.
    virtual void shutdown();
    bool isInitialised() const { return mVaoManager != nullptr; }

    // ---- Targets ------------------------------------------------------------------------------
    // A window; misc may carry "externalWindowHandle", "gamma", "FSAA", "vsync". A taken name
    // raises the engine exception.
    virtual RenderWindow* _createRenderWindow(const std::string& name, unsigned width, unsigned height,
                                              bool fullScreen, const NameValuePairList* miscParams) = 0;
    virtual MultiRenderTarget* createMultiRenderTarget(const std::string& name) = 0;
    // The system owns the targets it keeps; a taken name raises the engine exception.
    void attachRenderTarget(RenderTarget* target);
    RenderTarget* getRenderTarget(const std::string& name) const;
    // Takes the target out without destroying it (null when there is none).
    RenderTarget* detachRenderTarget(const std::string& name);
    void destroyRenderTarget(const std::string& name);
    void destroyRenderWindow(const std::string& name) { destroyRenderTarget(name); }
    size_t getNumRenderTargets() const { return mTargets.size(); }

    VaoManager* getVaoManager() const { return mVaoManager.get(); }
    TextureManager* getTextureManager() const { return mTextureManager.get(); }

    // ---- Drawing ------------------------------------------------------------------------------
    virtual void _setViewport(Viewport* viewport) { mActiveViewport = viewport; }
    Viewport* _getViewport() const { return mActiveViewport; }
    // Clears parts (FrameBufferType bits) of the active viewport.
    virtual void clearFrameBuffer(unsigned buffers, const ColourValue& colour, Real depth, uint16_t stencil) = 0;
    virtual void setStencilBufferParams(uint32_t refValue, const StencilParams& params) = 0;
    // Converts a projection with depth -1..1 into this system's depth range (unchanged here).
    virtual void _convertProjectionMatrix(const Matrix4& matrix, Matrix4& dest);
    // Told before the render queue hands over the groups of one render phase (or a single
    // object), so that a backend prepares its per-pass data for this camera and viewport.
    virtual void _beginRenderQueue(SceneManager* sceneManager, Camera* camera, Viewport* viewport, bool casterPass)
    {
    }
    // Draws one renderable of a movable, as part of render-queue group queueId.
    virtual void _renderRenderable(Renderable* renderable, const MovableObject* movable, uint8_t queueId) = 0;
    // Draws one renderable outside the render queue (a full-screen quad, say); backends may take
    // their material systems' slow path here.
    virtual void _renderSingleRenderable(Renderable* renderable, const MovableObject* movable, uint8_t queueId,
                                         bool casterPass)
    {
        _renderRenderable(renderable, movable, queueId);
    }
    virtual void _beginFrame() {}
    virtual void _endFrame();

protected:
    // Declares an option and its default value.
    void declareConfigOption(const std::string& name, const std::string& defaultValue);
    virtual std::unique_ptr<VaoManager> createVaoManager() = 0;
    virtual std::unique_ptr<TextureManager> createTextureManager() = 0;

private:
    NameValuePairList mOptions;
    std::map<std::string, std::unique_ptr<RenderTarget>> mTargets;
    std::unique_ptr<TextureManager> mTextureManager;
    std::unique_ptr<VaoManager> mVaoManager;
    Viewport* mActiveViewport = nullptr;
};

}  // namespace VORN
