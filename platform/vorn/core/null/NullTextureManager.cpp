/*
 * Builds textures whose surfaces live in ordinary memory. createTextureImpl makes a NullTexture,
 * whose constructor allocates a zero-filled NullPixelBuffer for each face and mip level; a lock
 * then hands out a box onto that buffer's bytes. Render-target textures get their targets, for the
 * top level only, during construction.
 */
#include "vorn/core/null/NullTextureManager.h"

#include "vorn/core/PixelUtil.h"

namespace VORN {

NullPixelBuffer::NullPixelBuffer(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format, unsigned usage)
    : HardwarePixelBuffer(width, height, depth, format, usage),
      mData(PixelUtil::getMemorySize(width, height, depth, format), 0)
{
}

PixelBox NullPixelBuffer::lockImpl(const Box& box, LockOptions /*options*/)
{
    // The pointer is the start of the whole array even for a partial box, and the pitches count
    // pixels: a 4x2 surface has a row pitch of 4 and a slice pitch of 8.
    return PixelBox(box, getFormat(), mData.data(), getWidth(), static_cast<size_t>(getWidth()) * getHeight());
}

NullTexture::NullTexture(RenderSystem* renderSystem, const std::string& name, const std::string& group,
                         TextureType type, uint32_t width, uint32_t height, uint32_t depth, uint32_t numMipmaps,
                         PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa)
    : Texture(name, group, type, width, height, depth, numMipmaps, format, usage, hwGamma, fsaa)
{
    for (size_t face = 0; face < getNumFaces(); ++face) {
        // numMipmaps leaves out the top level, so 2 gives levels 0, 1 and 2. The levels of one
        // face are stored in a row.
        for (uint32_t level = 0; level <= numMipmaps; ++level) {
            uint32_t w, h, d;
            mipSize(level, w, h, d);
            auto buffer = std::make_unique<NullPixelBuffer>(w, h, d, format, usage);
            if ((usage & TU_RENDERTARGET) && level == 0)
                buffer->_createRenderTargets(renderSystem, getNumFaces() == 1 ? name : name + "/face" + std::to_string(face));
            mSurfaces.push_back(std::move(buffer));
        }
    }
}

TexturePtr NullTextureManager::createTextureImpl(const std::string& name, const std::string& group,
                                                 TextureType texType, uint32_t width, uint32_t height, uint32_t depth,
                                                 uint32_t numMipmaps, PixelFormat format, unsigned usage,
                                                 bool hwGamma, uint32_t fsaa)
{
    return std::make_shared<NullTexture>(mRenderSystem, name, group, texType, width, height, depth, numMipmaps, format,
                                         usage, hwGamma, fsaa);
}

}  // namespace VORN
