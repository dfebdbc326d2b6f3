#include "vorn/gl/SdlGLContext.h"

#include <SDL2/SDL.h>

#include "vorn/core/Exception.h"

namespace VORN {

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
    std::unique_ptr<SdlGLContext> result(new SdlGLContext());
    result->mContext = context;
    result->mWindow = window;
    SDL_GL_MakeCurrent(window, context);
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
    if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(mContext)) != 0)
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, std::string("Cannot make the GL context current: ") + SDL_GetError(),
                    "SdlGLContext::makeCurrent");
    mWindow = window;
}

bool SdlGLContext::isCurrent() const
{
    return SDL_GL_GetCurrentContext() == mContext;
}

}  // namespace VORN
