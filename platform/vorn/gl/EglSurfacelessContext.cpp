/*
 * Creates and owns an OpenGL core context that needs no window. create checks each EGL requirement
 * in turn, makes the context current, reads its capabilities and returns it; a failed step gives
 * null and a reason. createBest tries two versions through create, and makeCurrent and isCurrent
 * serve programs that switch between contexts.
 */
#include "vorn/gl/EglSurfacelessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "vorn/core/Exception.h"

namespace VORN {

namespace {

void setReason(std::string* whyNot, const std::string& text)
{
    if (whyNot)
        *whyNot = text;
}

bool hasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    // A match counts only as a whole word. Looking for EGL_A in the list EGL_AB EGL_A, the hit at
    // 0 is followed by B and passed over, while the hit at 7 has a space before it and the end
    // after it.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk)
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<EglSurfacelessContext> EglSurfacelessContext::create(int major, int minor, std::string* whyNot)
{
    // Asking without a display gives the client extensions; an EGL that lacks them returns null,
    // which hasExtension treats as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        setReason(whyNot, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        setReason(whyNot, "eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint eglMajor = 0, eglMinor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &eglMajor, &eglMinor)) {
        setReason(whyNot, "the EGL surfaceless display does not initialise");
        return nullptr;
    }
    auto fail = [&](const std::string& text) -> std::unique_ptr<EglSurfacelessContext> {
        // The display stays initialised: Mesa shares it with every other context of the process.
        setReason(whyNot, text);
        return nullptr;
    };
    // EGL starts each thread with OpenGL ES as the bound API, so without this call
    // eglCreateContext would not make a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail("EGL cannot bind the desktop OpenGL API");
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!hasExtension(displayExtensions, "EGL_KHR_surfaceless_context"))
        return fail("EGL display lacks EGL_KHR_surfaceless_context");
    // A null config is what EGL_KHR_no_config_context expects; only displays without that
    // extension need a real one.
    EGLConfig config = nullptr;
    if (!hasExtension(displayExtensions, "EGL_KHR_no_config_context")) {
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // EGL may report success and still find nothing, hence the test of count.
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
            return fail("EGL offers no desktop OpenGL configuration");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        major,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        minor,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return fail("EGL cannot create an OpenGL " + std::to_string(major) + "." + std::to_string(minor) +
                    " core context");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // No object owns the context yet, so it is destroyed by hand before the failure is
        // returned.
        eglDestroyContext(display, context);
        return fail("the EGL context cannot be made current without a surface");
    }
    std::unique_ptr<EglSurfacelessContext> result(new EglSurfacelessContext());
    result->mDisplay = display;
    result->mContext = context;
    // Runs while the new context is current, so the values read are its own.
    result->readCapabilities(major, minor);
    return result;
}

std::unique_ptr<EglSurfacelessContext> EglSurfacelessContext::createBest(std::string* whyNot)
{
    // A failed first attempt writes its reason to whyNot; if the second fails too, its reason
    // replaces that one.
    if (auto context = create(4, 5, whyNot))
        return context;
    return create(3, 3, whyNot);
}

EglSurfacelessContext::~EglSurfacelessContext()
{
    if (!mDisplay)
        return;
    // EGL puts off destroying a context that is still current, so it is released first. The
    // calling thread ends with no current context, and another one has to be made current before
    // more GL calls.
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(mDisplay, mContext);
    // The display is not terminated: Mesa shares it between all users in the process, and a
    // second context made later must still find it initialised.
}

void EglSurfacelessContext::makeCurrent()
{
    if (!eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext))
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "Cannot make the EGL context current",
                    "EglSurfacelessContext::makeCurrent");
}

bool EglSurfacelessContext::isCurrent() const
{
    return eglGetCurrentContext() == mContext;
}

}  // namespace VORN
