// A texture of the render system: its kind, size, mip levels, pixel format and usage, and the
// pixel buffers of its surfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/PixelFormat.h"

namespace VORN {

class HardwarePixelBuffer;

enum TextureType {
    TEX_TYPE_1D = 1,
    TEX_TYPE_2D = 2,
    TEX_TYPE_3D = 3,
    TEX_TYPE_CUBE_MAP = 4,
    TEX_TYPE_2D_ARRAY = 5,
    TEX_TYPE_2D_RECT = 6
};

enum TextureUsage {
    TU_STATIC = 1,
    TU_DYNAMIC = 2,
    TU_WRITE_ONLY = 4,
    TU_STATIC_WRITE_ONLY = 5,
    TU_DYNAMIC_WRITE_ONLY = 6,
    TU_DYNAMIC_WRITE_ONLY_DISCARDABLE = 14,
    TU_AUTOMIPMAP = 0x10,
    TU_RENDERTARGET = 0x20,
    TU_DEFAULT = TU_AUTOMIPMAP | TU_STATIC_WRITE_ONLY
};

class Texture {
public:
    Texture(const std::string& name, const std::string& group, TextureType type, uint32_t width, uint32_t height,
            uint32_t depth, uint32_t numMipmaps, PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& getName() const { return mName; }
    const std::string& getGroup() const { return mGroup; }
    TextureType getTextureType() const { return mType; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    // Slices of an array texture, depth of a 3D one, otherwise 1.
    uint32_t getDepth() const { return mDepth; }
    uint32_t getNumMipmaps() const { return mNumMipmaps; }
    PixelFormat getFormat() const { return mFormat; }
    unsigned getUsage() const { return mUsage; }
    bool isHardwareGammaEnabled() const { return mHwGamma; }
    uint32_t getFSAA() const { return mFsaa; }
    size_t getNumFaces() const { return mType == TEX_TYPE_CUBE_MAP ? 6 : 1; }

    // The pixels of a face and mip level; raises the engine exception outside the texture.
    HardwarePixelBuffer* getBuffer(size_t face = 0, size_t mipmap = 0) const;

protected:
    // Size of a mip level: halved per level, never below 1; array slices are kept.
    void mipSize(uint32_t level, uint32_t& width, uint32_t& height, uint32_t& depth) const;

    // Face-major, then mip level.
    std::vector<std::unique_ptr<HardwarePixelBuffer>> mSurfaces;

private:
    std::string mName;
    std::string mGroup;
    TextureType mType;
    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mDepth;
    uint32_t mNumMipmaps;
    PixelFormat mFormat;
    unsigned mUsage;
    bool mHwGamma;
    uint32_t mFsaa;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace VORN
