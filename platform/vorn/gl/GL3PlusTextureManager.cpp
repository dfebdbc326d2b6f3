/*
 * Maps engine pixel formats to GL ones and creates 2D textures and 2D arrays, each mip level
 * reachable through its own pixel buffer. A texture's constructor allocates the levels and makes
 * one buffer for each; the buffers share the texture's GL name but do not own it. A lock hands out
 * a CPU staging copy laid out like the whole level, and unlock sends only the locked box back, so
 * written pixels reach GL at unlock and not before. Destructors use the render system's lifetime
 * token to tell whether the system and its GL objects still exist.
 */
#include "vorn/gl/GL3PlusTextureManager.h"

#include <cstring>

#include "vorn/core/Exception.h"
#include "vorn/core/PixelUtil.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace VORN {

GLPixelFormat getGLPixelFormat(PixelFormat format)
{
    // Cases that list no swizzle keep the struct's default, which passes red, green, blue and
    // alpha through unchanged.
    GLPixelFormat f;
    switch (format) {
    case PF_L8:
        // The one stored channel is repeated on sampling: a byte of 255 reads as (1, 1, 1, 1) and
        // a byte of 0 as (0, 0, 0, 1).
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
        break;
    case PF_A8:
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
        break;
    case PF_BYTE_LA:
        f = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
        break;
    case PF_R8G8B8:  // memory B, G, R
        f = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        break;
    case PF_B8G8R8:  // memory R, G, B
        f = {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
        break;
    case PF_A8R8G8B8:  // memory B, G, R, A
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        break;
    case PF_A8B8G8R8:  // memory R, G, B, A
        f = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        break;
    case PF_B8G8R8A8:  // memory A, R, G, B: a packed word with B in the high byte
        // The packed type names components from the high byte down. The word 0x10203040 has
        // B=0x10, G=0x20, R=0x30, A=0x40, and on a little-endian machine its bytes lie in memory
        // as 40 30 20 10, that is A, R, G, B.
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8};
        break;
    case PF_R8G8B8A8:  // memory A, B, G, R
        f = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8};
        break;
    case PF_X8R8G8B8:
        // The X byte is still uploaded into the alpha channel, but the swizzle makes every sample
        // read alpha as 1, so its content has no effect on shaders.
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        break;
    case PF_X8B8G8R8:
        f = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        break;
    case PF_FLOAT16_RGBA:
        f = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        break;
    case PF_FLOAT32_RGBA:
        f = {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        break;
    case PF_FLOAT16_R:
        // Unlike PF_L8, a one-channel float is not spread over the colour: it reads as (r, 0, 0,
        // 1).
        f = {GL_R16F, GL_RED, GL_HALF_FLOAT, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}};
        break;
    case PF_FLOAT32_R:
        f = {GL_R32F, GL_RED, GL_FLOAT, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}};
        break;
    default:
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS,
                    std::string("Pixel format ") + PixelUtil::getFormatName(format) + " cannot be stored in a GL texture",
                    "getGLPixelFormat");
    }
    return f;
}

// ---- Pixel buffers --------------------------------------------------------------------------------

GL3PlusPixelBuffer::GL3PlusPixelBuffer(GL3PlusRenderSystem* renderSystem, GLuint texture, GLenum target,
                                       uint32_t level, uint32_t width, uint32_t height, uint32_t depth,
                                       PixelFormat format, unsigned usage)
    : HardwarePixelBuffer(width, height, depth, format, usage),
      mRenderSystem(renderSystem),
      mRenderSystemAlive(renderSystem->getLifetimeToken()),
      mTexture(texture),
      mTarget(target),
      mLevel(level)
{
}

GL3PlusPixelBuffer::~GL3PlusPixelBuffer()
{
    // The render system keeps frame buffers in a map keyed by pixel buffer address, so it has to
    // hear that this address is going away. Once the token has expired the raw pointer must not be
    // used.
    if (!mRenderSystemAlive.expired())
        mRenderSystem->_notifyPixelBufferDestroyed(this);
}

PixelBox GL3PlusPixelBuffer::lockImpl(const Box& box, LockOptions options)
{
    const size_t pixelBytes = PixelUtil::getNumElemBytes(getFormat());
    const GLPixelFormat gl = getGLPixelFormat(getFormat());
    mLockedBox = box;
    mLockOptions = options;
    // The staging copy covers the full level even for a small box, so box offsets and pitches are
    // the same in both directions. It starts zeroed, and a full-level discard or write-only lock
    // therefore shows zeros and not the texture's present pixels.
    mStaging.assign(PixelUtil::getMemorySize(getWidth(), getHeight(), getDepth(), getFormat()), 0);
    // Whole-level reads keep this simple; partial writes must keep the pixels around the box.
    if (options != HBL_DISCARD && options != HBL_WRITE_ONLY ? true
                                                            : (box.getWidth() != getWidth() ||
                                                               box.getHeight() != getHeight() ||
                                                               box.getDepth() != getDepth())) {
        // Reached for any lock that may read, and for a discard or write-only lock whose box is
        // smaller than the level. On a 256x256 level, discarding the whole level skips the
        // read-back, while discarding a 16x16 corner fetches all of it.
        mRenderSystem->_flushPendingDraws();
        glBindTexture(mTarget, mTexture);
        // Rows in the staging copy are tightly packed. With GL's default alignment of 4, a row of
        // three 3-byte pixels would take 12 bytes instead of 9 and the read would run past the
        // vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(mTarget, static_cast<GLint>(mLevel), gl.format, gl.type, mStaging.data());
        glBindTexture(mTarget, 0);
    }
    (void)pixelBytes;
    // The pointer passed is the start of the level, and the pitches are those of the full level,
    // counted in pixels. unlockImpl relies on the same layout to find the box again.
    return PixelBox(box, getFormat(), mStaging.data(), getWidth(), static_cast<size_t>(getWidth()) * getHeight());
}

void GL3PlusPixelBuffer::unlockImpl()
{
    // A read-only lock changes nothing in GL; its staging copy is just dropped.
    if (mLockOptions != HBL_READ_ONLY) {
        const GLPixelFormat gl = getGLPixelFormat(getFormat());
        const size_t pixelBytes = PixelUtil::getNumElemBytes(getFormat());
        const Box& b = mLockedBox;
        glBindTexture(mTarget, mTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Makes GL step by full-level rows through the staging copy while it takes only the box's
        // width from each. The image height below does the same from one array layer to the next.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(getWidth()));
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(getHeight()));
        // Byte position of the box's first pixel. In an 8x8 level with 4-byte pixels, a box at
        // left 2, top 3, front 0 starts at (3 * 8 + 2) * 4 = 104.
        const uint8_t* first =
            mStaging.data() + ((static_cast<size_t>(b.front) * getHeight() + b.top) * getWidth() + b.left) * pixelBytes;
        if (mTarget == GL_TEXTURE_2D_ARRAY) {
            // For arrays the box's front is the first layer to write and its depth the number of
            // layers.
            glTexSubImage3D(mTarget, static_cast<GLint>(mLevel), static_cast<GLint>(b.left), static_cast<GLint>(b.top),
                            static_cast<GLint>(b.front), static_cast<GLsizei>(b.getWidth()),
                            static_cast<GLsizei>(b.getHeight()), static_cast<GLsizei>(b.getDepth()), gl.format, gl.type,
                            first);
        } else {
            glTexSubImage2D(mTarget, static_cast<GLint>(mLevel), static_cast<GLint>(b.left), static_cast<GLint>(b.top),
                            static_cast<GLsizei>(b.getWidth()), static_cast<GLsizei>(b.getHeight()), gl.format, gl.type,
                            first);
        }
        // Pixel-store values belong to the context, not to the texture; left set, they would make
        // later uploads of other sizes step through their data wrongly.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        // Textures that make their own mip levels do so whenever level 0 changes.
        GLint maxLevel = 0;
        glGetTexParameteriv(mTarget, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        // The constructor stores the mipmap count as the max level, so a texture with only its
        // base level skips this. Writes to lower levels do not trigger it, which keeps them from
        // being overwritten at once.
        if (mLevel == 0 && (getUsage() & TU_AUTOMIPMAP) && maxLevel > 0)
            glGenerateMipmap(mTarget);
        glBindTexture(mTarget, 0);
    }
    mStaging.clear();
    // clear() alone keeps the capacity, so without this each level ever locked could go on holding
    // a CPU copy of its full size.
    mStaging.shrink_to_fit();
}

// ---- Textures -------------------------------------------------------------------------------------

GL3PlusTexture::GL3PlusTexture(GL3PlusRenderSystem* renderSystem, const std::string& name, const std::string& group,
                               TextureType type, uint32_t width, uint32_t height, uint32_t depth, uint32_t numMipmaps,
                               PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa)
    : Texture(name, group, type, width, height, depth, numMipmaps, format, usage, hwGamma, fsaa)
{
    if (type != TEX_TYPE_2D && type != TEX_TYPE_2D_ARRAY)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Texture " + name + ": only 2D textures and 2D arrays are supported",
                    "GL3PlusTexture::GL3PlusTexture");
    // Both this call and the type check above can throw, and both run before a GL name exists, so
    // nothing has to be released.
    const GLPixelFormat gl = getGLPixelFormat(format);
    mRenderSystemAlive = renderSystem->getLifetimeToken();
    mTarget = type == TEX_TYPE_2D_ARRAY ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    // Errors left by earlier calls are not this texture's: drain them, so that the check below
    // sees only what creating it raised.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glGenTextures(1, &mTexture);
    glBindTexture(mTarget, mTexture);
    glTexParameteri(mTarget, GL_TEXTURE_BASE_LEVEL, 0);
    // numMipmaps counts the levels below the base: 3 means levels 0 to 3, four in all. Left at
    // GL's default, the max level would make a mipmapped texture with a shortened chain
    // incomplete.
    glTexParameteri(mTarget, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(numMipmaps));
    glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, numMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The swizzle is texture state applied when sampling, so shaders need no special case for
    // luminance or alpha formats.
    glTexParameteriv(mTarget, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    // The layer count stays the same at every level; only width and height shrink.
    const uint32_t layers = type == TEX_TYPE_2D_ARRAY ? depth : 1;
    for (uint32_t level = 0; level <= numMipmaps; ++level) {
        uint32_t w, h, d;
        mipSize(level, w, h, d);
        if (mTarget == GL_TEXTURE_2D_ARRAY)
            glTexImage3D(mTarget, static_cast<GLint>(level), static_cast<GLint>(gl.internalFormat),
                         static_cast<GLsizei>(w), static_cast<GLsizei>(h), static_cast<GLsizei>(layers), 0, gl.format,
                         gl.type, nullptr);
        else
            glTexImage2D(mTarget, static_cast<GLint>(level), static_cast<GLint>(gl.internalFormat),
                         static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, gl.format, gl.type, nullptr);
        auto buffer = std::make_unique<GL3PlusPixelBuffer>(renderSystem, mTexture, mTarget, level, w, h,
                                                           mTarget == GL_TEXTURE_2D_ARRAY ? d : 1, format, usage);
        // Only the base level can be drawn to; lower levels get no render targets whatever the
        // usage says.
        if ((usage & TU_RENDERTARGET) && level == 0)
            buffer->_createRenderTargets(renderSystem, name);
        mSurfaces.push_back(std::move(buffer));
    }
    glBindTexture(mTarget, 0);
    if (glGetError() != GL_NO_ERROR)
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "Texture " + name + " cannot be created",
                    "GL3PlusTexture::GL3PlusTexture");
}

GL3PlusTexture::~GL3PlusTexture()
{
    // The buffers go first, while the texture name is still valid, because their destructors
    // notify the render system, whose frame buffers may refer to this texture.
    mSurfaces.clear();
    if (!mRenderSystemAlive.expired())
        glDeleteTextures(1, &mTexture);
}

TexturePtr GL3PlusTextureManager::createTextureImpl(const std::string& name, const std::string& group,
                                                    TextureType texType, uint32_t width, uint32_t height,
                                                    uint32_t depth, uint32_t numMipmaps, PixelFormat format,
                                                    unsigned usage, bool hwGamma, uint32_t fsaa)
{
    // An exception from the constructor passes through to the caller, so an unsupported type or
    // format never yields a texture pointer.
    return std::make_shared<GL3PlusTexture>(mRenderSystem, name, group, texType, width, height, depth, numMipmaps,
                                            format, usage, hwGamma, fsaa);
}

}  // namespace VORN
