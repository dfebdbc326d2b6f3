// The OpenGL render system. It draws with a context from one of two providers (SDL2 windows
// sharing one context, or EGL surfaceless for headless runs), keeps a cache of GL state so that
// unchanged state costs no call, clears colour, depth and stencil separately, binds the frame
// buffer of whatever target a viewport belongs to (textures share one depth-stencil buffer per
// size, so a multiple render target and the main target of a view test against the same depth),
// and draws renderables through their material systems.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/MultiRenderTarget.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/gl/GLContext.h"
#include "vorn/gl/HlmsCommon.h"

struct SDL_Window;

namespace VORN {

class GL3PlusPixelBuffer;
class Hlms;
class HlmsManager;
class RenderTexture;
class Root;

// Vertex attribute locations by semantic; the GLSL files declare the same locations.
namespace GLVertexAttribute {
constexpr GLuint Position = 0;
constexpr GLuint Normal = 1;
constexpr GLuint Diffuse = 2;
constexpr GLuint Specular = 3;
constexpr GLuint Tangent = 4;
constexpr GLuint Binormal = 5;
constexpr GLuint BlendWeights = 6;
constexpr GLuint BlendIndices = 7;
constexpr GLuint TexCoord = 8;  // first set; further sets follow
constexpr GLuint DrawId = 15;   // the draw's index from fillBuffersFor..., a constant uint
}  // namespace GLVertexAttribute

class GL3PlusRenderWindow : public RenderWindow {
public:
    GL3PlusRenderWindow(RenderSystem* renderSystem, const std::string& name, SDL_Window* window, bool ownsWindow,
                        bool fullScreen);
    ~GL3PlusRenderWindow() override;

    SDL_Window* getSdlWindow() const { return mWindow; }
    bool isVisible() const override;
    void setVisible(bool visible) override;
    bool isClosed() const override { return mClosed; }
    bool isFullScreen() const override { return mFullScreen; }
    void resize(uint32_t width, uint32_t height) override;
    void windowMovedOrResized() override;
    // Reads the window's back buffer; rows come back bottom-up from GL and are flipped here.
    void copyContentsToMemory(const PixelBox& dst) override;
    void swapBuffers() override;

private:
    SDL_Window* mWindow;
    bool mOwnsWindow;
    bool mFullScreen;
    bool mClosed = false;
};

// A change of how the GPU may use resources between passes (written by a compute job, read by
// the next); OpenGL carries it out as a memory barrier.
struct ResourceTransition {
    uint32_t oldLayout = 0;
    uint32_t newLayout = 0;
    uint32_t writeBarrierBits = 0;
    uint32_t readBarrierBits = 0;
    void* mRsData = nullptr;
};

class GL3PlusMultiRenderTarget : public MultiRenderTarget {
public:
    using MultiRenderTarget::MultiRenderTarget;
    void bindSurface(size_t attachment, RenderTexture* target) override;
    void unbindSurface(size_t attachment) override;
};

class GL3PlusRenderSystem : public RenderSystem {
public:
    GL3PlusRenderSystem();
    ~GL3PlusRenderSystem() override;

    const std::string& getName() const override;
    // Makes "RenderGL" known to the root: loading it adds this render system.
    static void registerPlugin();
    static void installPlugin(Root& root);

    // A context made elsewhere (the headless tests give an EGL surfaceless one). Without one,
    // the first window makes an SDL context.
    void setGLContext(std::unique_ptr<GLContext> context);
    GLContext* getGLContext() const { return mContext.get(); }
    const GLCapabilities& getCapabilities() const;
    // Compute shaders need GL 4.3.
    bool hasComputeSupport() const { return mContext && getCapabilities().compute; }

    RenderWindow* _initialise(bool autoCreateWindow, const std::string& windowTitle) override;
    void shutdown() override;
    RenderWindow* _createRenderWindow(const std::string& name, unsigned width, unsigned height, bool fullScreen,
                                      const NameValuePairList* miscParams) override;
    MultiRenderTarget* createMultiRenderTarget(const std::string& name) override;

    HlmsManager* getHlmsManager() const { return mHlmsManager.get(); }

    // ---- State ------------------------------------------------------------------------------------
    void _setViewport(Viewport* viewport) override;
    void clearFrameBuffer(unsigned buffers, const ColourValue& colour, Real depth, uint16_t stencil) override;
    void setStencilBufferParams(uint32_t refValue, const StencilParams& params) override;
    void _setHlmsMacroblock(const HlmsMacroblock* macroblock);
    void _setHlmsBlendblock(const HlmsBlendblock* blendblock);
    // Line width of line primitives in pixels (values outside the driver's range are clamped).
    void setLineWidth(float width);
    float getLineWidth() const { return mState.lineWidth; }
    // A scissor rectangle in pixels from the target's top-left corner; it stays (across
    // viewports) until turned off, and applies to draws whose macroblock enables the scissor
    // test. Clears always cover their whole viewport.
    void setScissorTest(bool enabled, int left = 0, int top = 0, int width = 0, int height = 0);
    // Forget the cached state after GL was called behind the render system's back.
    void _invalidateStateCache();
    // Binds texture at unit (null unbinds) with a shared samplerblock (null: the texture's own).
    void _setTexture(size_t unit, const class Texture* texture, const HlmsSamplerblock* samplerblock);
    // Unbinds every texture unit from unit on.
    void _disableTextureUnitsFrom(size_t unit);

    // ---- Drawing ----------------------------------------------------------------------------------
    void _beginRenderQueue(SceneManager* sceneManager, Camera* camera, Viewport* viewport, bool casterPass) override;
    // Groups in the render queue's legacy mode, and single objects, take the material systems'
    // slow path (fillBuffersFor); the others fillBuffersForV1.
    void _renderRenderable(Renderable* renderable, const MovableObject* movable, uint8_t queueId) override;
    void _renderSingleRenderable(Renderable* renderable, const MovableObject* movable, uint8_t queueId,
                                 bool casterPass) override;
    // The window pass of a frame: clears the window's first viewport (all of it when it has
    // none), lets drawGui draw on top, then shows the picture.
    void renderWindowPass(RenderWindow* window, const ColourValue& clearColour, const std::function<void()>& drawGui);
    void _beginFrame() override;
    void _endFrame() override;
    // Ends a render-queue run: material systems unmap their per-draw buffers.
    void _flushPendingDraws();
    unsigned getNumDrawCalls() const { return mDrawCalls; }
    // GL state calls the cache let through (unchanged state makes none).
    unsigned getNumStateChanges() const { return mStateChanges; }
    void _invalidateProgram() { mState.program = ~0u; }
    void _resourceTransitionCreated(ResourceTransition* transition) {}
    void _executeResourceTransition(ResourceTransition* transition);

    // True when the active target stores rows top-down (texture targets).
    bool isActiveTargetFlipping() const { return mActiveTargetFlipping; }
    // Expires when the system shuts down; textures the program still holds then skip their GL
    // clean-up (the context and its objects are gone).
    std::weak_ptr<void> getLifetimeToken() const { return mLifetime; }
    void _notifyPixelBufferDestroyed(GL3PlusPixelBuffer* buffer);
    void _notifyMultiRenderTargetChanged(MultiRenderTarget* target);
    // The shared depth-stencil renderbuffer of a size (made on first use).
    GLuint _getSharedDepthBuffer(uint32_t width, uint32_t height);
    size_t getNumSharedDepthBuffers() const { return mDepthBuffers.size(); }
    // The frame buffer of a texture target or a multiple render target (made on first use).
    GLuint _getFrameBuffer(RenderTarget* target);

protected:
    std::unique_ptr<VaoManager> createVaoManager() override;
    std::unique_ptr<TextureManager> createTextureManager() override;

private:
    struct StateCache {
        bool valid = false;
        bool blend = false;
        GLenum blendSrc = GL_ONE, blendDst = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
        GLenum blendOp = GL_FUNC_ADD, blendOpAlpha = GL_FUNC_ADD;
        uint8_t colourMask = 0x0F;
        bool alphaToCoverage = false;
        bool depthTest = true;
        bool depthWrite = true;
        GLenum depthFunc = GL_LEQUAL;
        float biasConstant = 0, biasSlope = 0;
        GLenum cullFace = 0;  // 0: culling off
        GLenum polygonMode = GL_FILL;
        float lineWidth = 1;
        bool scissor = false;
        bool stencil = false;
        uint32_t stencilRef = 0;
        StencilParams stencilParams;
        GLuint program = 0;
        GLuint frameBuffer = 0;
    };

    void ensureContext() const;
    void applyDefaultState();
    void bindTarget(RenderTarget* target);
    void applyCullMode();
    void applyScissorRect();
    void bindVertexArray(const class VertexArrayObject* vao);
    void drawRenderable(Renderable* renderable, const MovableObject* movable, bool slowPath);
    // Deletes frame buffer fbo and every shared depth buffer no frame buffer uses any more.
    void deleteFrameBuffer(GLuint fbo);

    std::unique_ptr<GLContext> mContext;
    std::unique_ptr<HlmsManager> mHlmsManager;
    std::shared_ptr<void> mLifetime = std::make_shared<int>(0);
    StateCache mState;
    CullingMode mCullMode = CULL_NONE;
    bool mActiveTargetFlipping = false;
    GLuint mVao = 0;
    RenderTarget* mBoundTarget = nullptr;
    int mViewportRect[4] = {0, 0, 0, 0};  // GL window coordinates of the active viewport
    bool mCustomScissor = false;
    int mScissorRect[4] = {0, 0, 0, 0};
    std::map<std::pair<const GL3PlusPixelBuffer*, size_t>, GLuint> mTextureFrameBuffers;
    std::map<const MultiRenderTarget*, GLuint> mMrtFrameBuffers;
    struct DepthBuffer {
        uint32_t width, height;
        GLuint renderbuffer;
    };
    std::vector<DepthBuffer> mDepthBuffers;
    std::map<GLuint, GLuint> mFrameBufferDepth;  // frame buffer -> its shared depth buffer
    std::vector<std::string> mWindowNames;

    // Per render-queue run.
    SceneManager* mPassSceneManager = nullptr;
    bool mPassCaster = false;
    std::map<Hlms*, HlmsCache> mPassCaches;
    const HlmsCache* mLastCache = nullptr;
    uint32_t mLastCacheHash = 0;
    const VertexArrayObject* mLastVao = nullptr;
    unsigned mDrawCalls = 0;
    unsigned mStateChanges = 0;
    size_t mBoundTextureUnits = 0;
};

}  // namespace VORN
