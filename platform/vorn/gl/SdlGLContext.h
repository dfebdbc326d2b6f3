// The program's OpenGL context: made with the first SDL2 window and shared by every window
// after it (SDL_GL_MakeCurrent with the window to draw into).
#pragma once

#include <memory>
#include <string>

#include "vorn/gl/GLContext.h"

struct SDL_Window;

namespace VORN {

class SdlGLContext : public GLContext {
public:
    // Sets the context attributes SDL uses for windows made after this call (4.5 core, or
    // 3.3 core, never forward-compatible; depth 24, stencil 8, double-buffered). Call before the
    // first window is created.
    static void setWindowAttributes(int major, int minor);
    // A context on window (4.5 core, else 3.3 core); null with the reason in whyNot when SDL
    // gives neither. The window must have been made with SDL_WINDOW_OPENGL.
    static std::unique_ptr<SdlGLContext> create(SDL_Window* window, std::string* whyNot = nullptr);
    ~SdlGLContext() override;

    void makeCurrent() override;
    bool isCurrent() const override;
    // Makes the context current on window; later draws of the default framebuffer go there.
    void makeCurrent(SDL_Window* window);
    SDL_Window* getCurrentWindow() const { return mWindow; }

private:
    SdlGLContext() = default;

    void* mContext = nullptr;
    SDL_Window* mWindow = nullptr;
};

}  // namespace VORN
