/*
 * Stores a texture's description and finds the pixel buffer of a face and mip level in one flat
 * list. Nothing here fills that list; a derived class does, in the order getBuffer computes.
 */
#include "vorn/core/Texture.h"

#include <algorithm>

#include "vorn/core/Exception.h"
#include "vorn/core/HardwarePixelBuffer.h"

namespace VORN {

Texture::Texture(const std::string& name, const std::string& group, TextureType type, uint32_t width, uint32_t height,
                 uint32_t depth, uint32_t numMipmaps, PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa)
    : mName(name),
      mGroup(group),
      mType(type),
      mWidth(width),
      mHeight(height),
      mDepth(depth),
      mNumMipmaps(numMipmaps),
      mFormat(format),
      mUsage(usage),
      mHwGamma(hwGamma),
      mFsaa(fsaa)
{
}

Texture::~Texture() = default;

HardwarePixelBuffer* Texture::getBuffer(size_t face, size_t mipmap) const
{
    // mNumMipmaps counts the levels below the base one, so a mipmap equal to it is still valid.
    if (face >= getNumFaces() || mipmap > mNumMipmaps)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Face or mip level out of range", "Texture::getBuffer");
    // With 3 mipmaps each face has 4 surfaces, so face 2, level 1 is at 2 * 4 + 1 = 9.
    const size_t index = face * (mNumMipmaps + 1) + mipmap;
    if (index >= mSurfaces.size())
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "The texture has no pixel buffers", "Texture::getBuffer");
    return mSurfaces[index].get();
}

void Texture::mipSize(uint32_t level, uint32_t& width, uint32_t& height, uint32_t& depth) const
{
    // At level 7, 256 x 64 gives 2 x 1, since 64 >> 7 is 0 and is raised to 1. The level must stay
    // below 32, the width of the shifted type.
    width = std::max<uint32_t>(1, mWidth >> level);
    height = std::max<uint32_t>(1, mHeight >> level);
    depth = mType == TEX_TYPE_3D ? std::max<uint32_t>(1, mDepth >> level) : mDepth;
}

}  // namespace VORN
