// Textures of the OpenGL backend: 2D textures and 2D arrays in the engine's pixel formats.
// Rows are stored top row first (row 0 of the GL texture is the picture's top); render targets
// flip their projection to match (RenderTexture::requiresTextureFlipping), so reading a texture
// back never flips rows. Windows store bottom-up and flip once, in their own read-back.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/Texture.h"
#include "vorn/core/TextureManager.h"

namespace VORN {

class GL3PlusRenderSystem;

// How a pixel format is stored and transferred.
struct GLPixelFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    // Luminance and alpha formats read their one channel through a swizzle.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};
// Raises the engine exception for formats the backend cannot store.
GLPixelFormat getGLPixelFormat(PixelFormat format);

class GL3PlusPixelBuffer : public HardwarePixelBuffer {
public:
    GL3PlusPixelBuffer(GL3PlusRenderSystem* renderSystem, GLuint texture, GLenum target, uint32_t level,
                       uint32_t width, uint32_t height, uint32_t depth, PixelFormat format, unsigned usage);
    ~GL3PlusPixelBuffer() override;

    GLuint getGLTexture() const { return mTexture; }
    GLenum getGLTarget() const { return mTarget; }
    uint32_t getLevel() const { return mLevel; }

protected:
    PixelBox lockImpl(const Box& box, LockOptions options) override;
    void unlockImpl() override;

private:
    GL3PlusRenderSystem* mRenderSystem;
    std::weak_ptr<void> mRenderSystemAlive;
    GLuint mTexture;
    GLenum mTarget;
    uint32_t mLevel;
    std::vector<uint8_t> mStaging;
    Box mLockedBox;
    LockOptions mLockOptions = HBL_NORMAL;
};

class GL3PlusTexture : public Texture {
public:
    GL3PlusTexture(GL3PlusRenderSystem* renderSystem, const std::string& name, const std::string& group,
                   TextureType type, uint32_t width, uint32_t height, uint32_t depth, uint32_t numMipmaps,
                   PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa);
    ~GL3PlusTexture() override;

    GLuint getGLID() const { return mTexture; }
    GLenum getGLTarget() const { return mTarget; }

private:
    GLuint mTexture = 0;
    GLenum mTarget = GL_TEXTURE_2D;
    std::weak_ptr<void> mRenderSystemAlive;
};

class GL3PlusTextureManager : public TextureManager {
public:
    explicit GL3PlusTextureManager(GL3PlusRenderSystem* renderSystem) : mRenderSystem(renderSystem) {}

protected:
    TexturePtr createTextureImpl(const std::string& name, const std::string& group, TextureType texType,
                                 uint32_t width, uint32_t height, uint32_t depth, uint32_t numMipmaps,
                                 PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa) override;

private:
    GL3PlusRenderSystem* mRenderSystem;
};

}  // namespace VORN
