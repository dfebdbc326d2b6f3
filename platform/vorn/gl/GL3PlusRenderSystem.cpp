/*
 * Draws the engine's scene through OpenGL and looks after the windows, framebuffers, shared depth
 * buffers and state cache this needs. A context comes from setGLContext or from the first window;
 * applyDefaultState then passes its limits on and brings GL and the cache into step. _setViewport
 * binds the target, _beginRenderQueue starts a pass, drawRenderable lets the Hlms choose the
 * shader and fill its buffers, and _flushPendingDraws ends the pass. Code that changes GL state
 * directly has to call _invalidateStateCache afterwards, and GL objects must be deleted while the
 * context still exists.
 */
#include "vorn/gl/GL3PlusRenderSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "vorn/core/Exception.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/PixelUtil.h"
#include "vorn/core/RenderQueue.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/VertexArrayObject.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusTextureManager.h"
#include "vorn/gl/GL3PlusVaoManager.h"
#include "vorn/gl/Hlms.h"
#include "vorn/gl/HlmsDatablock.h"
#include "vorn/gl/HlmsManager.h"
#include "vorn/gl/ManualObjectDrawing.h"
#include "vorn/gl/SdlGLContext.h"

namespace VORN {

namespace {

// Serves the depth test and both stencil faces. A value outside the enum ends at GL_ALWAYS, so the
// test then passes.
GLenum toGLCompare(CompareFunction f)
{
    switch (f) {
    case CMPF_ALWAYS_FAIL: return GL_NEVER;
    case CMPF_ALWAYS_PASS: return GL_ALWAYS;
    case CMPF_LESS: return GL_LESS;
    case CMPF_LESS_EQUAL: return GL_LEQUAL;
    case CMPF_EQUAL: return GL_EQUAL;
    case CMPF_NOT_EQUAL: return GL_NOTEQUAL;
    case CMPF_GREATER_EQUAL: return GL_GEQUAL;
    case CMPF_GREATER: return GL_GREATER;
    }
    return GL_ALWAYS;
}

// Plain increment and decrement stop at the ends of the range while the _WRAP forms go round: with
// 8 bits, raising 255 leaves 255 or gives 0. An unlisted value keeps the stencil as it is.
GLenum toGLStencilOp(StencilOperation op)
{
    switch (op) {
    case SOP_KEEP: return GL_KEEP;
    case SOP_ZERO: return GL_ZERO;
    case SOP_REPLACE: return GL_REPLACE;
    case SOP_INCREMENT: return GL_INCR;
    case SOP_DECREMENT: return GL_DECR;
    case SOP_INCREMENT_WRAP: return GL_INCR_WRAP;
    case SOP_DECREMENT_WRAP: return GL_DECR_WRAP;
    case SOP_INVERT: return GL_INVERT;
    }
    return GL_KEEP;
}

// Source and destination factors, for colour and for alpha, go through this one table; an unlisted
// value becomes GL_ONE.
GLenum toGLBlendFactor(SceneBlendFactor f)
{
    switch (f) {
    case SBF_ONE: return GL_ONE;
    case SBF_ZERO: return GL_ZERO;
    case SBF_DEST_COLOUR: return GL_DST_COLOR;
    case SBF_SOURCE_COLOUR: return GL_SRC_COLOR;
    case SBF_ONE_MINUS_DEST_COLOUR: return GL_ONE_MINUS_DST_COLOR;
    case SBF_ONE_MINUS_SOURCE_COLOUR: return GL_ONE_MINUS_SRC_COLOR;
    case SBF_DEST_ALPHA: return GL_DST_ALPHA;
    case SBF_SOURCE_ALPHA: return GL_SRC_ALPHA;
    case SBF_ONE_MINUS_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case SBF_ONE_MINUS_SOURCE_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// GL_MIN and GL_MAX ignore the blend factors, so with SBO_MIN or SBO_MAX the factors set beside
// them have no effect.
GLenum toGLBlendOp(SceneBlendOperation op)
{
    switch (op) {
    case SBO_ADD: return GL_FUNC_ADD;
    case SBO_SUBTRACT: return GL_FUNC_SUBTRACT;
    case SBO_REVERSE_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case SBO_MIN: return GL_MIN;
    case SBO_MAX: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// An unlisted type is drawn as a triangle list.
GLenum toGLPrimitive(OperationType type)
{
    switch (type) {
    case OT_POINT_LIST: return GL_POINTS;
    case OT_LINE_LIST: return GL_LINES;
    case OT_LINE_STRIP: return GL_LINE_STRIP;
    case OT_TRIANGLE_LIST: return GL_TRIANGLES;
    case OT_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    case OT_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

struct AttributeFormat {
    GLint components;
    GLenum type;
    bool normalised;
    bool integer;
};

// Byte colours are normalised, so 255 reaches the shader as 1.0, while shorts, ints and VET_UBYTE4
// stay whole numbers. A type that is not listed throws.
AttributeFormat attributeFormat(VertexElementType type)
{
    switch (type) {
    case VET_FLOAT1: return {1, GL_FLOAT, false, false};
    case VET_FLOAT2: return {2, GL_FLOAT, false, false};
    case VET_FLOAT3: return {3, GL_FLOAT, false, false};
    case VET_FLOAT4: return {4, GL_FLOAT, false, false};
    case VET_COLOUR:
    case VET_COLOUR_ABGR: return {4, GL_UNSIGNED_BYTE, true, false};
    // GL_BGRA takes the place of the component count: GL then reads four bytes in blue, green,
    // red, alpha order, which it permits only for normalised data.
    case VET_COLOUR_ARGB: return {GL_BGRA, GL_UNSIGNED_BYTE, true, false};
    case VET_UBYTE4: return {4, GL_UNSIGNED_BYTE, false, true};
    case VET_SHORT1: return {1, GL_SHORT, false, true};
    case VET_SHORT2: return {2, GL_SHORT, false, true};
    case VET_SHORT3: return {3, GL_SHORT, false, true};
    case VET_SHORT4: return {4, GL_SHORT, false, true};
    case VET_USHORT1: return {1, GL_UNSIGNED_SHORT, false, true};
    case VET_USHORT2: return {2, GL_UNSIGNED_SHORT, false, true};
    case VET_USHORT3: return {3, GL_UNSIGNED_SHORT, false, true};
    case VET_USHORT4: return {4, GL_UNSIGNED_SHORT, false, true};
    case VET_INT1: return {1, GL_INT, false, true};
    case VET_INT2: return {2, GL_INT, false, true};
    case VET_INT3: return {3, GL_INT, false, true};
    case VET_INT4: return {4, GL_INT, false, true};
    case VET_UINT1: return {1, GL_UNSIGNED_INT, false, true};
    case VET_UINT2: return {2, GL_UNSIGNED_INT, false, true};
    case VET_UINT3: return {3, GL_UNSIGNED_INT, false, true};
    case VET_UINT4: return {4, GL_UNSIGNED_INT, false, true};
    default:
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Double-precision vertex elements are not supported",
                    "GL3PlusRenderSystem::_renderRenderable");
    }
}

// One shared set of default values, so that getCapabilities can return a reference before a
// context exists.
const GLCapabilities& noCapabilities()
{
    static const GLCapabilities caps;
    return caps;
}

}  // namespace

// ---- Windows --------------------------------------------------------------------------------------

GL3PlusRenderWindow::GL3PlusRenderWindow(RenderSystem* renderSystem, const std::string& name, SDL_Window* window,
                                         bool ownsWindow, bool fullScreen)
    : RenderWindow(renderSystem, name, 0, 0), mWindow(window), mOwnsWindow(ownsWindow), mFullScreen(fullScreen)
{
    // The base class was given a size of 0 by 0; the real size is read from the drawable here.
    windowMovedOrResized();
}

GL3PlusRenderWindow::~GL3PlusRenderWindow()
{
    // A window handed in from outside is not owned and stays with whoever made it.
    if (mOwnsWindow && mWindow)
        SDL_DestroyWindow(mWindow);
}

bool GL3PlusRenderWindow::isVisible() const
{
    return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0 && !(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_HIDDEN);
}

void GL3PlusRenderWindow::setVisible(bool visible)
{
    if (visible)
        SDL_ShowWindow(mWindow);
    else
        SDL_HideWindow(mWindow);
}

void GL3PlusRenderWindow::resize(uint32_t width, uint32_t height)
{
    SDL_SetWindowSize(mWindow, static_cast<int>(width), static_cast<int>(height));
    // The window system may grant another size than the one asked for, so the drawable is measured
    // again instead of trusting the arguments.
    windowMovedOrResized();
}

void GL3PlusRenderWindow::windowMovedOrResized()
{
    // The drawable itself takes the new size at the next swap, as the frame loop does anyway.
    int w = 0, h = 0;
    // The size is taken in drawable pixels, which is what viewports and glReadPixels work in. On a
    // high-density display an 800 by 600 window can have a drawable of 1600 by 1200. Negative
    // values become 0 before the unsigned cast.
    SDL_GL_GetDrawableSize(mWindow, &w, &h);
    _setSize(static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0)));
}

// Reads the back buffer, turns it upside down and converts it to the format of dst. To get a
// frame's picture, call it before swapBuffers, because a swap leaves the contents of the back
// buffer undefined. dst must have exactly the window's size.
void GL3PlusRenderWindow::copyContentsToMemory(const PixelBox& dst)
{
    if (dst.getWidth() != getWidth() || dst.getHeight() != getHeight() || dst.getDepth() != 1)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The box does not fit the window", "GL3PlusRenderWindow::copyContentsToMemory");
    auto* rs = static_cast<GL3PlusRenderSystem*>(_getRenderSystem());
    rs->_flushPendingDraws();
    if (auto* sdl = dynamic_cast<SdlGLContext*>(rs->getGLContext()))
        sdl->makeCurrent(mWindow);
    // Makes the cache forget the bound framebuffer, so that the binding changed below is set again
    // by the next bindTarget.
    rs->_invalidateStateCache();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t rowBytes = static_cast<size_t>(getWidth()) * 4;
    std::vector<uint8_t> pixels(rowBytes * getHeight());
    // Each pixel arrives as four bytes in blue, green, red, alpha order, which the conversion
    // below is told to read as PF_A8R8G8B8.
    glReadPixels(0, 0, static_cast<GLsizei>(getWidth()), static_cast<GLsizei>(getHeight()), GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // GL gives the bottom row first; the box wants the top row first.
    std::vector<uint8_t> flipped(pixels.size());
    // With three rows, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (uint32_t y = 0; y < getHeight(); ++y)
        std::memcpy(flipped.data() + y * rowBytes, pixels.data() + (getHeight() - 1 - y) * rowBytes, rowBytes);
    PixelUtil::bulkPixelConversion(PixelBox(getWidth(), getHeight(), 1, PF_A8R8G8B8, flipped.data()), dst);
}

void GL3PlusRenderWindow::swapBuffers()
{
    auto* rs = static_cast<GL3PlusRenderSystem*>(_getRenderSystem());
    // The pass has to be closed for the Hlms objects that drew in it before the picture is shown.
    rs->_flushPendingDraws();
    SDL_GL_SwapWindow(mWindow);
}

void GL3PlusMultiRenderTarget::bindSurface(size_t attachment, RenderTexture* target)
{
    // The base class records the surface first; then the framebuffer built from the former set is
    // dropped, and the next bind builds one from the new set.
    MultiRenderTarget::bindSurface(attachment, target);
    static_cast<GL3PlusRenderSystem*>(_getRenderSystem())->_notifyMultiRenderTargetChanged(this);
}

void GL3PlusMultiRenderTarget::unbindSurface(size_t attachment)
{
    MultiRenderTarget::unbindSurface(attachment);
    static_cast<GL3PlusRenderSystem*>(_getRenderSystem())->_notifyMultiRenderTargetChanged(this);
}

// ---- Render system ----------------------------------------------------------------------------------

GL3PlusRenderSystem::GL3PlusRenderSystem()
{
    declareConfigOption("sRGB Gamma Conversion", "No");
    declareConfigOption("Full Screen", "No");
    declareConfigOption("VSync", "No");
    // The Hlms manager exists from construction on but gets its render system only in
    // applyDefaultState, when there is a context to work with.
    mHlmsManager = std::make_unique<HlmsManager>();
}

GL3PlusRenderSystem::~GL3PlusRenderSystem()
{
    // shutdown deletes GL objects and so needs the context, which is why the context is released
    // after it. An earlier explicit shutdown is no obstacle, as the early branch there covers a
    // system that is no longer initialised.
    shutdown();
    mContext.reset();
}

const std::string& GL3PlusRenderSystem::getName() const
{
    static const std::string name = "OpenGL 3+ Rendering Subsystem";
    return name;
}

void GL3PlusRenderSystem::installPlugin(Root& root)
{
    root.addRenderSystem(new GL3PlusRenderSystem());
}

void GL3PlusRenderSystem::registerPlugin()
{
    // Registers only the installer; the render system itself is created when installPlugin runs.
    Root::registerPlugin("RenderGL", &GL3PlusRenderSystem::installPlugin);
}

const GLCapabilities& GL3PlusRenderSystem::getCapabilities() const
{
    // Without a context the default values are returned instead of an error, so callers can ask at
    // any time.
    return mContext ? mContext->getCapabilities() : noCapabilities();
}

// bindTarget, setStencilBufferParams and clearFrameBuffer call this first, because GL calls
// without a context have nothing to act on. It throws and never creates one.
void GL3PlusRenderSystem::ensureContext() const
{
    if (!mContext)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "The OpenGL render system has no context yet",
                    "GL3PlusRenderSystem::ensureContext");
}

void GL3PlusRenderSystem::setGLContext(std::unique_ptr<GLContext> context)
{
    mContext = std::move(context);
    // Before initialisation the state is not applied here; _initialise does it when it finds a
    // context already set.
    if (isInitialised())
        applyDefaultState();
}

RenderWindow* GL3PlusRenderSystem::_initialise(bool autoCreateWindow, const std::string& windowTitle)
{
    // The base class is told not to create a window, because the window made below may also have
    // to create the context.
    RenderWindow* window = RenderSystem::_initialise(false, windowTitle);
    if (mContext)
        applyDefaultState();
    // Comes after the base initialisation, since _createRenderWindow applies the default state to
    // a context it creates only when isInitialised is true.
    if (autoCreateWindow)
        window = _createRenderWindow(windowTitle, 800, 600, false, nullptr);
    return window;
}

// Prepares a context for use: makes it current, passes its limits to the buffer manager, creates
// the vertex array and resets the cached state. The Hlms manager is connected last, when the
// limits and the GL state are already in place.
void GL3PlusRenderSystem::applyDefaultState()
{
    mContext->makeCurrent();
    const GLCapabilities& caps = getCapabilities();
    auto* vao = static_cast<GL3PlusVaoManager*>(getVaoManager());
    // Mapping mode and limits change only while no buffer exists, because existing buffers were
    // laid out under the earlier values. Persistent mapping needs buffer storage, which is core
    // from GL 4.4 on.
    if (vao && vao->getNumBuffers() == 0) {
        vao->_setPersistentMapping(caps.atLeast(4, 4));
        // The texture-buffer limit counts texels; times 16 it becomes bytes for 16-byte texels, so
        // 65536 texels allow 1 MiB. The storage-block limit is cut to at most 1 GiB (1 << 30).
        vao->_setLimits(static_cast<uint32_t>(caps.uniformBufferOffsetAlignment),
                        static_cast<size_t>(caps.maxUniformBlockSize),
                        static_cast<size_t>(caps.maxTextureBufferSize) * 16,
                        static_cast<uint32_t>(caps.shaderStorageBufferOffsetAlignment),
                        static_cast<size_t>(std::min<int64_t>(caps.maxShaderStorageBlockSize, int64_t(1) << 30)));
        vao->_setTexBufferAlignment(static_cast<uint32_t>(caps.textureBufferOffsetAlignment));
    }
    // A core profile refuses to draw without a bound vertex array. One is made and kept, and
    // bindVertexArray sets it up again for the draws.
    if (!mVao)
        glGenVertexArrays(1, &mVao);
    glBindVertexArray(mVao);
    // Lets gl_PointSize in the vertex shader decide how large points are. The reset below does not
    // touch this switch, so it need not be set per draw.
    glEnable(GL_PROGRAM_POINT_SIZE);
    _invalidateStateCache();
    // A manager that already works for this render system is left alone, so calling this method
    // again does not connect it a second time.
    if (mHlmsManager->getRenderSystem() != this)
        mHlmsManager->_changeRenderSystem(this);
}

// Takes the GL side down in order: Hlms manager, framebuffers, depth buffers, whatever the base
// class holds, the vertex array and finally the windows. The context is made current first,
// because glDelete calls act on the current context.
void GL3PlusRenderSystem::shutdown()
{
    if (!mContext || !isInitialised()) {
        // Nothing was ever made on the GPU, or it is all gone already.
        mHlmsManager.reset();
        RenderSystem::shutdown();
        return;
    }
    mContext->makeCurrent();
    if (mHlmsManager) {
        mHlmsManager.reset();
        Renderable::sDatablockChangeHook = nullptr;
    }
    for (auto& [key, fbo] : mTextureFrameBuffers)
        glDeleteFramebuffers(1, &fbo);
    mTextureFrameBuffers.clear();
    for (auto& [key, fbo] : mMrtFrameBuffers)
        glDeleteFramebuffers(1, &fbo);
    mMrtFrameBuffers.clear();
    for (DepthBuffer& depth : mDepthBuffers)
        glDeleteRenderbuffers(1, &depth.renderbuffer);
    mDepthBuffers.clear();
    mFrameBufferDepth.clear();
    mBoundTarget = nullptr;
    // Windows go last: destroying the window the context is current on leaves no current
    // context, and textures and buffers still have GL objects to delete.
    std::vector<std::unique_ptr<RenderTarget>> windows;
    // Detached windows are no longer in the base class's list when its shutdown runs; the local
    // pointers keep them alive until the end. A name whose window is already gone gives null and
    // is skipped.
    for (const std::string& name : mWindowNames) {
        if (RenderTarget* window = detachRenderTarget(name))
            windows.emplace_back(window);
    }
    mWindowNames.clear();
    RenderSystem::shutdown();
    mLifetime.reset();
    if (mVao)
        glDeleteVertexArrays(1, &mVao);
    mVao = 0;
    windows.clear();
}

RenderWindow* GL3PlusRenderSystem::_createRenderWindow(const std::string& name, unsigned width, unsigned height,
                                                       bool fullScreen, const NameValuePairList* miscParams)
{
    // Tested before SDL is started or a window is made, so a duplicate name leaves nothing to
    // undo.
    if (getRenderTarget(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A render target named '" + name + "' already exists",
                    "GL3PlusRenderSystem::_createRenderWindow");
    // SDL video is started only when the application has not done so itself.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, std::string("SDL video does not start: ") + SDL_GetError(),
                    "GL3PlusRenderSystem::_createRenderWindow");
    SDL_Window* window = nullptr;
    bool owns = false;
    // "externalWindowHandle" carries the address of an SDL window made with SDL_WINDOW_OPENGL.
    if (miscParams) {
        auto it = miscParams->find("externalWindowHandle");
        if (it != miscParams->end()) {
            uintptr_t address = 0;
            const std::string& text = it->second;
            // The text must be a non-zero decimal number with nothing after it: 4096 is accepted,
            // while 0x1000 is refused because parsing reads 0 and stops at the x.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), address);
            if (ec != std::errc() || end != text.data() + text.size() || address == 0)
                VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "externalWindowHandle is not a window address: " + text,
                            "GL3PlusRenderSystem::_createRenderWindow");
            window = reinterpret_cast<SDL_Window*>(address);
        }
    }
    if (!window) {
        // SDL reads the GL attributes while it creates the window, so they have to be set before
        // that.
        SdlGLContext::setWindowAttributes(4, 5);
        window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  static_cast<int>(width), static_cast<int>(height),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (fullScreen ? SDL_WINDOW_FULLSCREEN : 0));
        if (!window)
            VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, std::string("SDL cannot create a window: ") + SDL_GetError(),
                        "GL3PlusRenderSystem::_createRenderWindow");
        owns = true;
    }
    // The first window also creates the context, and later windows use the same one.
    if (!mContext) {
        std::string why;
        auto context = SdlGLContext::create(window, &why);
        if (!context) {
            // Only a window made in this call is destroyed on failure; one supplied through
            // externalWindowHandle still belongs to the caller.
            if (owns)
                SDL_DestroyWindow(window);
            VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, why, "GL3PlusRenderSystem::_createRenderWindow");
        }
        mContext = std::move(context);
        if (isInitialised())
            applyDefaultState();
    } else if (auto* sdl = dynamic_cast<SdlGLContext*>(mContext.get())) {
        // The shared SDL context moves to the new window. A context of another kind, such as one
        // given to setGLContext, is left as it is.
        sdl->makeCurrent(window);
    }
    auto* target = new GL3PlusRenderWindow(this, name, window, owns, fullScreen);
    attachRenderTarget(target);
    // The names let shutdown pick the windows out from among the other render targets.
    mWindowNames.push_back(name);
    return target;
}

MultiRenderTarget* GL3PlusRenderSystem::createMultiRenderTarget(const std::string& name)
{
    if (getRenderTarget(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A render target named '" + name + "' already exists",
                    "GL3PlusRenderSystem::createMultiRenderTarget");
    // No framebuffer is made here; _getFrameBuffer builds it when the target is first bound.
    auto* target = new GL3PlusMultiRenderTarget(this, name);
    attachRenderTarget(target);
    return target;
}

std::unique_ptr<VaoManager> GL3PlusRenderSystem::createVaoManager()
{
    // Without a context the version is unknown, so persistent mapping starts switched off, and
    // applyDefaultState decides again later.
    return std::make_unique<GL3PlusVaoManager>(mContext && getCapabilities().atLeast(4, 4));
}

std::unique_ptr<TextureManager> GL3PlusRenderSystem::createTextureManager()
{
    return std::make_unique<GL3PlusTextureManager>(this);
}

// ---- Targets ------------------------------------------------------------------------------------------

GLuint GL3PlusRenderSystem::_getSharedDepthBuffer(uint32_t width, uint32_t height)
{
    // Targets of equal size share one depth and stencil buffer. Two 512 by 512 textures therefore
    // overwrite each other's depth, and a pass cannot count on its depth values after another
    // target of that size was drawn.
    for (const DepthBuffer& depth : mDepthBuffers) {
        if (depth.width == width && depth.height == height)
            return depth.renderbuffer;
    }
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    mDepthBuffers.push_back({width, height, renderbuffer});
    return renderbuffer;
}

namespace {

// Attaches to the framebuffer that is bound at the moment. The buffer of the surface must be a
// GL3PlusPixelBuffer, because the cast is unchecked. In an array texture the z offset selects the
// layer; any other surface is attached as a plain 2D texture.
void attachSurface(GLenum attachment, const RenderTexture* surface)
{
    const auto* buffer = static_cast<const GL3PlusPixelBuffer*>(surface->getBuffer());
    if (buffer->getGLTarget() == GL_TEXTURE_2D_ARRAY)
        glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, buffer->getGLTexture(),
                                  static_cast<GLint>(buffer->getLevel()), static_cast<GLint>(surface->getZOffset()));
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, buffer->getGLTexture(),
                               static_cast<GLint>(buffer->getLevel()));
}

// Tests the framebuffer bound at the moment; the name serves only the error text.
void checkComplete(const std::string& name)
{
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
                    "Render target " + name + " is incomplete (status " + std::to_string(status) + ")",
                    "GL3PlusRenderSystem::_getFrameBuffer");
}

}  // namespace

// Returns the framebuffer of a texture or multiple render target and builds it on first use. A
// cached one is returned without being bound, while a new one is left bound and noted in mState,
// so bindTarget can compare with the cache in both cases. Other targets, and textures whose buffer
// is of another kind, give 0, the default framebuffer.
GLuint GL3PlusRenderSystem::_getFrameBuffer(RenderTarget* target)
{
    if (auto* texture = dynamic_cast<RenderTexture*>(target)) {
        auto* buffer = dynamic_cast<GL3PlusPixelBuffer*>(texture->getBuffer());
        if (!buffer)
            return 0;
        // The z offset is part of the key because each layer of an array texture needs its own
        // framebuffer.
        const auto key = std::make_pair(static_cast<const GL3PlusPixelBuffer*>(buffer), texture->getZOffset());
        auto it = mTextureFrameBuffers.find(key);
        if (it != mTextureFrameBuffers.end())
            return it->second;
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        attachSurface(GL_COLOR_ATTACHMENT0, texture);
        const GLuint depth = _getSharedDepthBuffer(texture->getWidth(), texture->getHeight());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        // deleteFrameBuffer searches these entries to find out whether a depth buffer is still in
        // use.
        mFrameBufferDepth[fbo] = depth;
        checkComplete(target->getName());
        mTextureFrameBuffers[key] = fbo;
        mState.frameBuffer = fbo;
        return fbo;
    }
    if (auto* mrt = dynamic_cast<MultiRenderTarget*>(target)) {
        auto it = mMrtFrameBuffers.find(mrt);
        if (it != mMrtFrameBuffers.end())
            return it->second;
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        std::vector<GLenum> drawBuffers;
        // Gaps are allowed: surfaces at 0 and 2 give the draw buffers attachment 0, GL_NONE,
        // attachment 2, so shader output numbers still match attachment numbers. The loop ends at
        // the first gap with no surface behind it, looking up to index 7.
        for (size_t i = 0;; ++i) {
            RenderTexture* surface = mrt->getBoundSurface(i);
            if (!surface) {
                bool more = false;
                for (size_t j = i + 1; j < 8; ++j)
                    more = more || mrt->getBoundSurface(j);
                if (!more)
                    break;
                drawBuffers.push_back(GL_NONE);
                continue;
            }
            attachSurface(static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), surface);
            drawBuffers.push_back(static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i));
        }
        // The list of draw buffers is stored in the framebuffer object, so it need not be set
        // again at later binds.
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
        const GLuint depth = _getSharedDepthBuffer(mrt->getWidth(), mrt->getHeight());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        mFrameBufferDepth[fbo] = depth;
        checkComplete(target->getName());
        mMrtFrameBuffers[mrt] = fbo;
        mState.frameBuffer = fbo;
        return fbo;
    }
    return 0;
}

// Removes the framebuffers built on a surface that is going away. The map is keyed by the buffer's
// address, so an entry left behind could be found by a later buffer at the same address.
void GL3PlusRenderSystem::_notifyPixelBufferDestroyed(GL3PlusPixelBuffer* buffer)
{
    if (mBoundTarget) {
        if (auto* texture = dynamic_cast<RenderTexture*>(mBoundTarget); texture && texture->getBuffer() == buffer)
            mBoundTarget = nullptr;
    }
    for (auto it = mTextureFrameBuffers.begin(); it != mTextureFrameBuffers.end();) {
        if (it->first.first == buffer) {
            // GL goes back to framebuffer 0 when the bound one is deleted and may hand out its
            // name again. ~0u stands for no known framebuffer, so the next bindTarget is sure to
            // bind.
            if (mState.frameBuffer == it->second)
                mState.frameBuffer = ~0u;
            // The name is copied out because erase destroys the entry; erase also returns the
            // position to go on from.
            const GLuint fbo = it->second;
            it = mTextureFrameBuffers.erase(it);
            deleteFrameBuffer(fbo);
        } else {
            ++it;
        }
    }
    // Multiple render targets showing the surface are rebuilt on their next use.
    std::vector<GLuint> mrtBuffers;
    // The map does not tell which surfaces a multiple render target uses, so all these
    // framebuffers are dropped, even those that do not show this buffer.
    for (auto& [mrt, fbo] : mMrtFrameBuffers) {
        if (mState.frameBuffer == fbo)
            mState.frameBuffer = ~0u;
        mrtBuffers.push_back(fbo);
    }
    mMrtFrameBuffers.clear();
    for (GLuint fbo : mrtBuffers)
        deleteFrameBuffer(fbo);
}

void GL3PlusRenderSystem::deleteFrameBuffer(GLuint fbo)
{
    glDeleteFramebuffers(1, &fbo);
    // The entry goes before the scan, so a depth buffer counts as used only if another framebuffer
    // has it. Of two 512 by 512 targets, deleting the first framebuffer keeps the shared depth
    // buffer and deleting the second frees it.
    mFrameBufferDepth.erase(fbo);
    // Depth buffers of sizes no target has any more (a resized view) are freed.
    for (auto it = mDepthBuffers.begin(); it != mDepthBuffers.end();) {
        const GLuint renderbuffer = it->renderbuffer;
        const bool used = std::any_of(mFrameBufferDepth.begin(), mFrameBufferDepth.end(),
                                      [renderbuffer](const auto& entry) { return entry.second == renderbuffer; });
        if (used) {
            ++it;
        } else {
            glDeleteRenderbuffers(1, &it->renderbuffer);
            it = mDepthBuffers.erase(it);
        }
    }
}

// Called after a surface was bound or unbound. A target that was never drawn to has no entry and
// needs nothing; otherwise its framebuffer is dropped, and the next bind builds one from the
// present surfaces.
void GL3PlusRenderSystem::_notifyMultiRenderTargetChanged(MultiRenderTarget* target)
{
    auto it = mMrtFrameBuffers.find(target);
    if (it != mMrtFrameBuffers.end()) {
        if (mState.frameBuffer == it->second)
            mState.frameBuffer = ~0u;
        const GLuint fbo = it->second;
        mMrtFrameBuffers.erase(it);
        deleteFrameBuffer(fbo);
    }
}

// Finishes the draws meant for the former target, switches to the new window or framebuffer and
// settles mActiveTargetFlipping, on which the viewport and scissor sums depend. A null target ends
// at framebuffer 0 without flipping.
void GL3PlusRenderSystem::bindTarget(RenderTarget* target)
{
    ensureContext();
    _flushPendingDraws();
    GLuint fbo = 0;
    if (auto* window = dynamic_cast<GL3PlusRenderWindow*>(target)) {
        // Windows all draw to framebuffer 0, so the name alone cannot tell them apart; the context
        // itself has to move to the right window.
        if (auto* sdl = dynamic_cast<SdlGLContext*>(mContext.get()); sdl && sdl->getCurrentWindow() != window->getSdlWindow())
            sdl->makeCurrent(window->getSdlWindow());
        mActiveTargetFlipping = false;
    } else {
        fbo = _getFrameBuffer(target);
        mActiveTargetFlipping = target && target->requiresTextureFlipping();
    }
    // _getFrameBuffer may just have bound a new framebuffer and noted it in mState, in which case
    // nothing is left to do.
    if (mState.frameBuffer != fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        mState.frameBuffer = fbo;
    }
    // Texture targets are drawn with a flipped projection, which turns the winding around.
    glFrontFace(mActiveTargetFlipping ? GL_CW : GL_CCW);
    mBoundTarget = target;
}

void GL3PlusRenderSystem::_setViewport(Viewport* viewport)
{
    RenderSystem::_setViewport(viewport);
    // A null viewport goes to the base class only; the GL viewport and the bound target stay as
    // they were.
    if (!viewport)
        return;
    RenderTarget* target = viewport->getTarget();
    // Has to come before the y coordinate is worked out, because it decides whether the target is
    // flipped.
    bindTarget(target);
    const int height = static_cast<int>(target->getHeight());
    // GL measures y from the bottom. On a window 600 high, a viewport with top 100 and height 200
    // starts at 600 - 100 - 200 = 300; on a flipped texture target it starts at 100.
    const int y = mActiveTargetFlipping ? viewport->getActualTop()
                                        : height - viewport->getActualTop() - viewport->getActualHeight();
    mViewportRect[0] = viewport->getActualLeft();
    mViewportRect[1] = y;
    mViewportRect[2] = viewport->getActualWidth();
    mViewportRect[3] = viewport->getActualHeight();
    glViewport(mViewportRect[0], mViewportRect[1], mViewportRect[2], mViewportRect[3]);
    // Without a custom rectangle the scissor follows the viewport, and a custom one depends on the
    // target's height, so it is set again in either case.
    applyScissorRect();
}

// Sets only the rectangle; switching the test on or off is left to the callers and the macroblock.
void GL3PlusRenderSystem::applyScissorRect()
{
    if (mCustomScissor && mBoundTarget) {
        const int targetHeight = static_cast<int>(mBoundTarget->getHeight());
        const int* r = mScissorRect;  // left, top, width, height from the target's top-left
        // The same turn as for the viewport: on a window 480 high, a rectangle with top 20 and
        // height 60 starts at 480 - 20 - 60 = 400.
        glScissor(r[0], mActiveTargetFlipping ? r[1] : targetHeight - r[1] - r[3], r[2], r[3]);
    } else {
        glScissor(mViewportRect[0], mViewportRect[1], mViewportRect[2], mViewportRect[3]);
    }
}

// ---- State --------------------------------------------------------------------------------------------

void GL3PlusRenderSystem::_invalidateStateCache()
{
    mState = StateCache();
    // The name ~0u and the null target make the next bindTarget or clearFrameBuffer bind the
    // target again, whatever outside code has left bound.
    mState.frameBuffer = ~0u;
    mBoundTarget = nullptr;
    // Put GL into the state the cache now describes.
    glDisable(GL_BLEND);
    // The calls in this block have to agree with the default values of StateCache. If only one
    // side is changed, a later comparison finds no difference and skips a GL call that is needed.
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0, 0);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUseProgram(0);
    // The GUI draws with vertex arrays of its own and leaves none bound; ours sets up every draw.
    if (mVao)
        glBindVertexArray(mVao);
    mState.valid = true;
    // The attribute setup in the vertex array may have changed, so the next draw sets it up in
    // full.
    mLastVao = nullptr;
}

// Brings depth, bias, culling, polygon mode and scissor test to what the block asks for, and goes
// to GL only where the cache differs. mStateChanges counts these updates. A null block changes
// nothing.
void GL3PlusRenderSystem::_setHlmsMacroblock(const HlmsMacroblock* macroblock)
{
    if (!macroblock)
        return;
    const bool depthTest = macroblock->mDepthCheck;
    if (mState.depthTest != depthTest) {
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        ++mStateChanges;
        mState.depthTest = depthTest;
    }
    if (mState.depthWrite != macroblock->mDepthWrite) {
        glDepthMask(macroblock->mDepthWrite ? GL_TRUE : GL_FALSE);
        ++mStateChanges;
        mState.depthWrite = macroblock->mDepthWrite;
    }
    const GLenum func = toGLCompare(macroblock->mDepthFunc);
    if (mState.depthFunc != func) {
        glDepthFunc(func);
        ++mStateChanges;
        mState.depthFunc = func;
    }
    // One GL call carries both bias values, so a change in either sends both. A constant of 2 with
    // a slope scale of 1 becomes glPolygonOffset(-1, -2); with both at 0 the offset is switched
    // off.
    if (mState.biasConstant != macroblock->mDepthBiasConstant || mState.biasSlope != macroblock->mDepthBiasSlopeScale) {
        const bool on = macroblock->mDepthBiasConstant != 0 || macroblock->mDepthBiasSlopeScale != 0;
        for (GLenum cap : {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT})
            on ? glEnable(cap) : glDisable(cap);
        // A positive bias moves towards the viewer, as the engine's depth bias does.
        glPolygonOffset(-macroblock->mDepthBiasSlopeScale, -macroblock->mDepthBiasConstant);
        ++mStateChanges;
        mState.biasConstant = macroblock->mDepthBiasConstant;
        mState.biasSlope = macroblock->mDepthBiasSlopeScale;
    }
    mCullMode = macroblock->mCullMode;
    applyCullMode();
    const GLenum polygonMode = macroblock->mPolygonMode == PM_POINTS      ? GL_POINT
                               : macroblock->mPolygonMode == PM_WIREFRAME ? GL_LINE
                                                                          : GL_FILL;
    if (mState.polygonMode != polygonMode) {
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        ++mStateChanges;
        mState.polygonMode = polygonMode;
    }
    if (mState.scissor != macroblock->mScissorTestEnabled) {
        macroblock->mScissorTestEnabled ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        ++mStateChanges;
        mState.scissor = macroblock->mScissorTestEnabled;
    }
}

void GL3PlusRenderSystem::applyCullMode()
{
    // bindTarget makes anticlockwise triangles the front faces, so culling clockwise ones means
    // GL_BACK. On flipped targets bindTarget turns the winding as well, which is why flipping
    // needs no case here.
    const GLenum face = mCullMode == CULL_CLOCKWISE ? GL_BACK : mCullMode == CULL_ANTICLOCKWISE ? GL_FRONT : 0;
    if (mState.cullFace == face)
        return;
    if (face == 0) {
        glDisable(GL_CULL_FACE);
        ++mStateChanges;
    } else {
        // Face 0 stands for culling switched off. The switch is therefore needed only when coming
        // from 0; a change between front and back needs glCullFace alone.
        if (mState.cullFace == 0)
            glEnable(GL_CULL_FACE);
        glCullFace(face);
        ++mStateChanges;
    }
    mState.cullFace = face;
}

// Sets blending, channel mask and alpha to coverage through the same compare-then-call scheme as
// the macroblock. A null block changes nothing.
void GL3PlusRenderSystem::_setHlmsBlendblock(const HlmsBlendblock* blendblock)
{
    if (!blendblock)
        return;
    const bool blend = blendblock->mIsTransparent;
    if (mState.blend != blend) {
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        ++mStateChanges;
        mState.blend = blend;
    }
    // GL ignores factors and operations while blending is off, so they are not sent then. The
    // cache keeps the values last sent, and they are compared when blending comes back.
    if (blend) {
        const GLenum src = toGLBlendFactor(blendblock->mSourceBlendFactor);
        const GLenum dst = toGLBlendFactor(blendblock->mDestBlendFactor);
        // Without separate blending, alpha takes over the colour factors, so one call to
        // glBlendFuncSeparate serves both cases.
        const GLenum srcA = blendblock->mSeparateBlend ? toGLBlendFactor(blendblock->mSourceBlendFactorAlpha) : src;
        const GLenum dstA = blendblock->mSeparateBlend ? toGLBlendFactor(blendblock->mDestBlendFactorAlpha) : dst;
        if (src != mState.blendSrc || dst != mState.blendDst || srcA != mState.blendSrcAlpha || dstA != mState.blendDstAlpha) {
            glBlendFuncSeparate(src, dst, srcA, dstA);
            ++mStateChanges;
            mState.blendSrc = src;
            mState.blendDst = dst;
            mState.blendSrcAlpha = srcA;
            mState.blendDstAlpha = dstA;
        }
        const GLenum op = toGLBlendOp(blendblock->mBlendOperation);
        const GLenum opA = blendblock->mSeparateBlend ? toGLBlendOp(blendblock->mBlendOperationAlpha) : op;
        if (op != mState.blendOp || opA != mState.blendOpAlpha) {
            glBlendEquationSeparate(op, opA);
            ++mStateChanges;
            mState.blendOp = op;
            mState.blendOpAlpha = opA;
        }
    }
    // The channel mask also acts when blending is off, so it is handled outside the branch above.
    if (mState.colourMask != blendblock->mBlendChannelMask) {
        const uint8_t m = blendblock->mBlendChannelMask;
        glColorMask((m & HlmsBlendblock::BlendChannelRed) != 0, (m & HlmsBlendblock::BlendChannelGreen) != 0,
                    (m & HlmsBlendblock::BlendChannelBlue) != 0, (m & HlmsBlendblock::BlendChannelAlpha) != 0);
        ++mStateChanges;
        mState.colourMask = m;
    }
    if (mState.alphaToCoverage != blendblock->mAlphaToCoverageEnabled) {
        blendblock->mAlphaToCoverageEnabled ? glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE)
                                            : glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        ++mStateChanges;
        mState.alphaToCoverage = blendblock->mAlphaToCoverageEnabled;
    }
}

void GL3PlusRenderSystem::setLineWidth(float width)
{
    const GLCapabilities& caps = getCapabilities();
    // Both bounds are raised to at least 1, so a context that reports no usable range still gets a
    // valid width. With a range of 1 to 10, a width of 0.5 becomes 1 and 20 becomes 10.
    width = std::clamp(width, std::max(caps.lineWidthRange[0], 1.0f), std::max(caps.lineWidthRange[1], 1.0f));
    if (mState.lineWidth != width) {
        glLineWidth(width);
        ++mStateChanges;
        mState.lineWidth = width;
    }
}

void GL3PlusRenderSystem::setScissorTest(bool enabled, int left, int top, int width, int height)
{
    if (mState.scissor != enabled) {
        enabled ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        mState.scissor = enabled;
    }
    // The rectangle is kept in the caller's top-left coordinates and converted in
    // applyScissorRect, so _setViewport can convert it afresh for another target. Disabling makes
    // the rectangle follow the viewport again.
    mCustomScissor = enabled;
    mScissorRect[0] = left;
    mScissorRect[1] = top;
    mScissorRect[2] = width;
    mScissorRect[3] = height;
    applyScissorRect();
}

void GL3PlusRenderSystem::setStencilBufferParams(uint32_t refValue, const StencilParams& params)
{
    ensureContext();
    if (mState.stencil != params.enabled) {
        params.enabled ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        mState.stencil = params.enabled;
    }
    // The test's on/off switch is already dealt with above; the remaining values are sent together
    // as soon as one of them differs from the cache.
    if (mState.stencilRef == refValue && mState.stencilParams == params)
        return;
    const GLint ref = static_cast<GLint>(refValue);
    // Front and back faces have their own comparison and operations but share the reference value
    // and both masks.
    glStencilFuncSeparate(GL_FRONT, toGLCompare(params.stencilFront.compareOp), ref, params.readMask);
    glStencilFuncSeparate(GL_BACK, toGLCompare(params.stencilBack.compareOp), ref, params.readMask);
    glStencilOpSeparate(GL_FRONT, toGLStencilOp(params.stencilFront.stencilFailOp),
                        toGLStencilOp(params.stencilFront.stencilDepthFailOp), toGLStencilOp(params.stencilFront.stencilPassOp));
    glStencilOpSeparate(GL_BACK, toGLStencilOp(params.stencilBack.stencilFailOp),
                        toGLStencilOp(params.stencilBack.stencilDepthFailOp), toGLStencilOp(params.stencilBack.stencilPassOp));
    glStencilMask(params.writeMask);
    mState.stencilRef = refValue;
    mState.stencilParams = params;
}

// Opens the write masks directly in GL without telling mState and sets them back from mState at
// the end, so the cache still matches GL for the next draw. Without a current viewport nothing is
// cleared.
void GL3PlusRenderSystem::clearFrameBuffer(unsigned buffers, const ColourValue& colour, Real depth, uint16_t stencil)
{
    ensureContext();
    Viewport* viewport = _getViewport();
    if (!viewport)
        return;
    // mBoundTarget is null after _invalidateStateCache or when the bound surface was destroyed.
    // Setting the viewport again binds the target and refreshes mViewportRect, which the clear
    // uses.
    if (mBoundTarget != viewport->getTarget())
        _setViewport(viewport);
    // Clear only this viewport's area, whatever the masks and scissor of the last draw were.
    glEnable(GL_SCISSOR_TEST);
    glScissor(mViewportRect[0], mViewportRect[1], mViewportRect[2], mViewportRect[3]);
    GLbitfield mask = 0;
    if (buffers & FBT_COLOUR) {
        // GL applies the write masks to clears too: a material that had switched off alpha writes
        // would otherwise leave the old alpha in place. Depth and stencil are opened for the same
        // reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (buffers & FBT_DEPTH) {
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (buffers & FBT_STENCIL) {
        glStencilMask(0xFF);
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
    // Back to what the cache says.
    const uint8_t m = mState.colourMask;
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha, so a mask of 7 leaves alpha writes
    // off.
    glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    glDepthMask(mState.depthWrite ? GL_TRUE : GL_FALSE);
    glStencilMask(mState.stencilParams.writeMask);
    if (!mState.scissor)
        glDisable(GL_SCISSOR_TEST);
    // The clear moved the scissor to the viewport; a custom rectangle, if one is set, has to come
    // back.
    applyScissorRect();
}

void GL3PlusRenderSystem::_setTexture(size_t unit, const Texture* texture, const HlmsSamplerblock* samplerblock)
{
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    if (auto* gl = dynamic_cast<const GL3PlusTexture*>(texture)) {
        glBindTexture(gl->getGLTarget(), gl->getGLID());
        // A bound sampler object overrides the filter and address settings of the texture; 0 lets
        // the texture's own settings apply.
        glBindSampler(static_cast<GLuint>(unit), samplerblock ? samplerblock->mSamplerName : 0);
        // The count is one past the highest unit used, so binding unit 4 raises it to at least 5.
        mBoundTextureUnits = std::max(mBoundTextureUnits, unit + 1);
    } else {
        // The unit may hold a plain or an array texture from before, so both binding points are
        // emptied, together with the sampler.
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        glBindSampler(static_cast<GLuint>(unit), 0);
    }
    // Unit 0 is left active whichever unit was changed, so later code that binds a texture starts
    // from a known unit.
    glActiveTexture(GL_TEXTURE0);
}

void GL3PlusRenderSystem::_disableTextureUnitsFrom(size_t unit)
{
    // With a count of 5 and unit 2, units 2, 3 and 4 are emptied and the count becomes 2. A unit
    // at or beyond the count changes nothing.
    for (size_t i = unit; i < mBoundTextureUnits; ++i)
        _setTexture(i, nullptr, nullptr);
    mBoundTextureUnits = std::min(mBoundTextureUnits, unit);
}

// ---- Drawing ------------------------------------------------------------------------------------------

void GL3PlusRenderSystem::_beginRenderQueue(SceneManager* sceneManager, Camera* /*camera*/, Viewport* viewport,
                                            bool casterPass)
{
    // The cached pass data was made with the former scene manager and caster flag, so it is
    // dropped before both are replaced below.
    _flushPendingDraws();
    // GUI work between passes binds vertex arrays of its own; every draw of ours needs ours.
    if (mVao)
        glBindVertexArray(mVao);
    if (viewport && viewport != _getViewport())
        _setViewport(viewport);
    mPassSceneManager = sceneManager;
    mPassCaster = casterPass;
}

// Closes the current pass. The GL draw calls were already issued by drawRenderable; what remains
// is to run both hooks of each Hlms that drew and to forget the pass data and the last material,
// so that the next draw prepares a new pass. With nothing drawn since the last call, no hook runs.
void GL3PlusRenderSystem::_flushPendingDraws()
{
    for (auto& [hlms, cache] : mPassCaches) {
        hlms->preCommandBufferExecution();
        hlms->postCommandBufferExecution();
    }
    mPassCaches.clear();
    mLastCache = nullptr;
    mLastCacheHash = 0;
}

// Points the render system's single GL vertex array at the buffers of vao. Attributes the object
// lacks are switched off and its index buffer is bound, so nothing of the previous object remains.
void GL3PlusRenderSystem::bindVertexArray(const VertexArrayObject* vao)
{
    if (mLastVao == vao)
        return;
    static constexpr GLuint kMaxAttributes = 16;
    bool used[kMaxAttributes] = {};
    GLuint texCoordIndex = 0;
    for (const VertexBufferPacked* buffer : vao->getVertexBuffers()) {
        const GL3PlusBufferInterface* gl = glInterface(buffer);
        glBindBuffer(GL_ARRAY_BUFFER, gl->getVboName());
        const auto stride = static_cast<GLsizei>(buffer->getBytesPerElement());
        // The elements of a buffer are interleaved, each starting where the one before ended: a
        // three-float position followed by a two-float coordinate puts them 0 and 12 bytes after
        // the region's start.
        size_t offset = gl->getRegionOffset();
        for (const VertexElement2& element : buffer->getVertexElements()) {
            GLuint location = 0;
            switch (element.mSemantic) {
            case VES_POSITION: location = GLVertexAttribute::Position; break;
            case VES_NORMAL: location = GLVertexAttribute::Normal; break;
            case VES_DIFFUSE: location = GLVertexAttribute::Diffuse; break;
            case VES_SPECULAR: location = GLVertexAttribute::Specular; break;
            case VES_TANGENT: location = GLVertexAttribute::Tangent; break;
            case VES_BINORMAL: location = GLVertexAttribute::Binormal; break;
            case VES_BLEND_WEIGHTS: location = GLVertexAttribute::BlendWeights; break;
            case VES_BLEND_INDICES: location = GLVertexAttribute::BlendIndices; break;
            // Coordinate sets take consecutive locations in order of appearance, counted across
            // all buffers of the object.
            case VES_TEXTURE_COORDINATES: location = GLVertexAttribute::TexCoord + texCoordIndex++; break;
            }
            // Locations from DrawId on are not for vertex data. An element that would land there
            // is not attached, but its size still counts towards the offset of the next one.
            if (location < GLVertexAttribute::DrawId) {
                const AttributeFormat format = attributeFormat(element.mType);
                glEnableVertexAttribArray(location);
                const void* pointer = reinterpret_cast<const void*>(offset);
                if (format.integer)
                    glVertexAttribIPointer(location, format.components, format.type, stride, pointer);
                else
                    glVertexAttribPointer(location, format.components, format.type,
                                          format.normalised ? GL_TRUE : GL_FALSE, stride, pointer);
                used[location] = true;
            }
            offset += VertexElement2::getTypeSize(element.mType);
        }
    }
    // An array left enabled by the previous object would still be read during the draw, from a
    // buffer that may be too short or already deleted.
    for (GLuint location = 0; location < GLVertexAttribute::DrawId; ++location) {
        if (!used[location])
            glDisableVertexAttribArray(location);
    }
    // Unlike GL_ARRAY_BUFFER, this binding is stored in the vertex array object, so the render
    // system's own array must be bound when this runs.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vao->getIndexBuffer() ? glInterface(vao->getIndexBuffer())->getVboName() : 0);
    mLastVao = vao;
}

void GL3PlusRenderSystem::_renderRenderable(Renderable* renderable, const MovableObject* movable, uint8_t queueId)
{
    // Only groups in V1_LEGACY mode take the slow path; without a scene manager or render queue
    // the other path is used.
    const bool legacy = mPassSceneManager && mPassSceneManager->getRenderQueue() &&
                        mPassSceneManager->getRenderQueue()->getRenderQueueMode(queueId) == RenderQueue::V1_LEGACY;
    drawRenderable(renderable, movable, legacy);
}

void GL3PlusRenderSystem::_renderSingleRenderable(Renderable* renderable, const MovableObject* movable,
                                                  uint8_t /*queueId*/, bool casterPass)
{
    mPassCaster = casterPass;
    // A single renderable takes the slow path whatever the mode of its queue group.
    drawRenderable(renderable, movable, true);
}

void GL3PlusRenderSystem::renderWindowPass(RenderWindow* window, const ColourValue& clearColour,
                                           const std::function<void()>& drawGui)
{
    if (!window)
        return;
    // A window without a viewport gets one here, and it is found again on later calls.
    Viewport* viewport = window->getNumViewports() ? window->getViewport(0) : window->addViewport();
    viewport->clear(FBT_COLOUR | FBT_DEPTH | FBT_STENCIL, clearColour, 1.0f, 0);
    if (drawGui) {
        drawGui();
        // The GUI draws with GL directly; what the cache knew is stale now.
        _invalidateStateCache();
    }
    window->swapBuffers();
}

// Issues the GL draws of one renderable. The order matters: the hash must exist before
// getMaterial, and the buffers must be filled and flushed before GL draws from them. A missing
// renderable, context, datablock or creator ends the call without an error, as does manual
// geometry that could not be prepared.
void GL3PlusRenderSystem::drawRenderable(Renderable* renderable, const MovableObject* movable, bool slowPath)
{
    if (!renderable || !mContext)
        return;
    HlmsDatablock* datablock = renderable->getDatablock();
    Hlms* hlms = datablock ? datablock->getCreator() : nullptr;
    if (!hlms)
        return;
    // Manual objects: their vertices live on the CPU; the GPU copy is made before the draw.
    if (auto* section = dynamic_cast<ManualObject::ManualObjectSection*>(renderable))
        if (!prepareManualObjectSection(*section, *this))
            return;
    // Hash 0 means that no shader has been worked out for this renderable. The normal and caster
    // hashes are computed together at the first draw and reused as long as the hash is not 0.
    if (renderable->getHlmsHash() == 0) {
        uint32_t hash = 0, casterHash = 0;
        datablock->_linkRenderable(renderable);
        hlms->calculateHashFor(renderable, hash, casterHash);
        renderable->_setHlmsHashes(hash, casterHash);
    }
    auto passIt = mPassCaches.find(hlms);
    // The first draw of each Hlms after a flush prepares the pass; later draws of that Hlms reuse
    // the result.
    if (passIt == mPassCaches.end())
        passIt = mPassCaches.emplace(hlms, hlms->preparePassHash(mPassCaster, false, mPassSceneManager)).first;
    const QueuedRenderable queued{renderable, movable};
    const HlmsCache* cache = hlms->getMaterial(mLastCache, passIt->second, queued, mPassCaster);
    if (mState.program != cache->program) {
        glUseProgram(cache->program);
        mState.program = cache->program;
    }
    _setHlmsMacroblock(datablock->getMacroblock(mPassCaster));
    _setHlmsBlendblock(datablock->getBlendblock(mPassCaster));
    // mLastCacheHash still describes the previous draw here and is updated only after the fill, so
    // the Hlms can tell whether the material's shader has changed.
    const uint32_t drawId = slowPath ? hlms->fillBuffersFor(cache, queued, mPassCaster, mLastCacheHash, 0)
                                     : hlms->fillBuffersForV1(cache, queued, mPassCaster, mLastCacheHash);
    mLastCache = cache;
    mLastCacheHash = cache->hash;

    // Stays between the fill above and the draws below, because what was written through a mapping
    // has to reach GL before a shader reads it.
    static_cast<GL3PlusVaoManager*>(getVaoManager())->_flushMappedBuffers();
    // No array feeds this attribute, so GL gives the same value to each vertex of the draws below,
    // which tells the shader which draw it is in.
    glVertexAttribI4ui(GLVertexAttribute::DrawId, drawId, 0, 0, 0);
    for (const VertexArrayObject* vao : renderable->getVaos(VpNormal)) {
        bindVertexArray(vao);
        const GLenum mode = toGLPrimitive(vao->getOperationType());
        // Despite its name this goes to GL as a number of vertices or indices: 12 in a triangle
        // list draws four triangles.
        const auto count = static_cast<GLsizei>(vao->getPrimitiveCount());
        if (count == 0)
            continue;
        if (const IndexBufferPacked* indices = vao->getIndexBuffer()) {
            const bool wide = indices->getIndexType() == IndexBufferPacked::IT_32BIT;
            // GL wants a byte offset. With a region starting at 1024 and a start of 6, 16-bit
            // indices begin at 1024 + 6 * 2 = 1036 and 32-bit ones at 1024 + 6 * 4 = 1048.
            const size_t offset = glInterface(indices)->getRegionOffset() + vao->getPrimitiveStart() * (wide ? 4 : 2);
            glDrawElements(mode, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
        } else {
            // The region's offset is already part of the attribute pointers, so the start counts
            // from the region's first vertex.
            glDrawArrays(mode, static_cast<GLint>(vao->getPrimitiveStart()), count);
        }
        ++mDrawCalls;
    }
    mLastVao = nullptr;  // buffers may be rewritten in place before the next draw
}

void GL3PlusRenderSystem::_executeResourceTransition(ResourceTransition* /*transition*/)
{
    // The details of the transition are ignored in favour of a barrier for all kinds of access.
    // Without compute support the barrier is left out, as older GL versions lack the function.
    if (hasComputeSupport())
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void GL3PlusRenderSystem::_beginFrame()
{
    // Other code may have made its own context current since the last frame, and GL calls go to
    // whichever is current.
    if (mContext)
        mContext->makeCurrent();
}

void GL3PlusRenderSystem::_endFrame()
{
    // The open pass is closed before the Hlms manager hears that the frame is over, so the hooks
    // of the last pass still run within this frame.
    _flushPendingDraws();
    if (mHlmsManager)
        mHlmsManager->_frameEnded();
    RenderSystem::_endFrame();
}

}  // namespace VORN
