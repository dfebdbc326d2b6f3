#include "vorn/gl/SdlGLContext.h"

#include <SDL2/SDL.h>

#include <string_view>

#include "vorn/core/Exception.h"

// Last: Xlib's macros (None, Bool, Status) stay out of the headers above.
#include <epoxy/glx.h>

namespace VORN {

namespace {

// SDL's X11 driver makes GLX contexts unless it was told to use EGL.
bool sdlUsesGlx()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "x11" && !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

// Whether context is the GLX context current on this thread, with its display. CEGUI's GLEW asks
// GLX for both and gives up without them.
bool glxHolds(SDL_GLContext context)
{
    return glXGetCurrentContext() == static_cast<GLXContext>(context) && glXGetCurrentDisplay() != nullptr;
}

// Makes context current on window and checks that it is. SDL_GL_MakeCurrent returns at once when
// SDL's own record says the pair is current, even when the thread holds no context or another
// one; then SDL is made to let go first and to bind again, once. False with the reason in whyNot
// when the context still is not current.
bool bindContext(SDL_Window* window, SDL_GLContext context, std::string& whyNot)
{
    const bool checkGlx = sdlUsesGlx();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            SDL_GL_MakeCurrent(window, nullptr);
        if (SDL_GL_MakeCurrent(window, context) != 0)
            whyNot = std::string("SDL cannot make the OpenGL context current: ") + SDL_GetError();
        else if (checkGlx && !glxHolds(context))
            whyNot = "the OpenGL context is not current on this thread after SDL made it current (no GLX context or "
                     "display)";
        else
            return true;
    }
    return false;
}

}  // namespace

void SdlGLContext::setWindowAttributes(int major, int minor)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    // Not forward-compatible: such a context refuses line widths above 1.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
}

std::unique_ptr<SdlGLContext> SdlGLContext::create(SDL_Window* window, std::string* whyNot)
{
    if (!window) {
        if (whyNot)
            *whyNot = "no SDL window";
        return nullptr;
    }
    SDL_GLContext context = nullptr;
    int madeMajor = 0, madeMinor = 0;
    for (const auto& [major, minor] : {std::pair{4, 5}, std::pair{3, 3}}) {
        setWindowAttributes(major, minor);
        context = SDL_GL_CreateContext(window);
        if (context) {
            madeMajor = major;
            madeMinor = minor;
            break;
        }
    }
    if (!context) {
        if (whyNot)
            *whyNot = std::string("SDL cannot create an OpenGL core context: ") + SDL_GetError();
        return nullptr;
    }
    std::string notCurrent;
    if (!bindContext(window, context, notCurrent)) {
        SDL_GL_DeleteContext(context);
        if (whyNot)
            *whyNot = notCurrent;
        return nullptr;
    }
    std::unique_ptr<SdlGLContext> result(new SdlGLContext());
    result->mContext = context;
    result->mWindow = window;
    result->readCapabilities(madeMajor, madeMinor);
    return result;
}

SdlGLContext::~SdlGLContext()
{
    if (mContext)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
}

void SdlGLContext::makeCurrent()
{
    makeCurrent(mWindow);
}

void SdlGLContext::makeCurrent(SDL_Window* window)
{
    std::string why;
    if (!bindContext(window, static_cast<SDL_GLContext>(mContext), why))
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "Cannot make the GL context current: " + why,
                    "SdlGLContext::makeCurrent");
    mWindow = window;
}

bool SdlGLContext::isCurrent() const
{
    return SDL_GL_GetCurrentContext() == mContext;
}

}  // namespace VORN
