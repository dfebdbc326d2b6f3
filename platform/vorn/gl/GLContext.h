// An OpenGL context the render system draws with, and what it can do. Two providers exist: SDL2
// windows sharing one context (the program) and an EGL surfaceless context on Mesa (headless
// runs). Both ask for 4.5 core without forward compatibility (which would refuse line widths
// above 1) and fall back to 3.3 core.
#pragma once

#include <cstdint>
#include <string>

namespace VORN {

struct GLCapabilities {
    int major = 0;
    int minor = 0;
    std::string renderer;
    std::string version;
    float lineWidthRange[2] = {1, 1};
    int maxTextureSize = 0;
    int maxArrayTextureLayers = 0;
    int maxColourAttachments = 0;
    int maxDrawBuffers = 0;
    int uniformBufferOffsetAlignment = 256;
    int maxUniformBlockSize = 16384;
    int maxTextureBufferSize = 65536;
    int textureBufferOffsetAlignment = 256;
    // Sampling features the material systems ask about.
    bool textureGather = false;      // 4.0
    bool signedIntTextures = false;  // 3.0
    bool hardwareGamma = false;      // sRGB textures and targets
    // Compute: only on 4.3 and later.
    bool compute = false;
    int maxComputeWorkGroupCount[3] = {0, 0, 0};
    int maxComputeWorkGroupSize[3] = {0, 0, 0};
    int maxComputeWorkGroupInvocations = 0;
    int shaderStorageBufferOffsetAlignment = 256;
    int64_t maxShaderStorageBlockSize = 0;

    bool atLeast(int wantMajor, int wantMinor) const
    {
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    }
    // Reads everything from the current context. A driver may give a newer version than asked
    // for; the context then counts as the version asked for (so a 3.3 context never offers
    // compute, whatever Mesa made).
    static GLCapabilities query(int requestedMajor = 99, int requestedMinor = 0);
};

class GLContext {
public:
    virtual ~GLContext() = default;
    // Makes the context current on the calling thread (with the surface it last drew to).
    virtual void makeCurrent() = 0;
    virtual bool isCurrent() const = 0;
    const GLCapabilities& getCapabilities() const { return mCaps; }

protected:
    // Called by a provider once its context is current.
    void readCapabilities(int requestedMajor, int requestedMinor)
    {
        mCaps = GLCapabilities::query(requestedMajor, requestedMinor);
    }

private:
    GLCapabilities mCaps;
};

}  // namespace VORN
