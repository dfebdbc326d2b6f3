// Textures of the in-memory backend: every surface keeps its pixels in a byte array that locks,
// blits and render-target clears work on.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/Texture.h"
#include "vorn/core/TextureManager.h"

namespace VORN {

class RenderSystem;

class NullPixelBuffer : public HardwarePixelBuffer {
public:
    NullPixelBuffer(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format, unsigned usage);
    // The whole surface as tightly packed rows.
    const std::vector<uint8_t>& data() const { return mData; }

protected:
    PixelBox lockImpl(const Box& box, LockOptions options) override;
    void unlockImpl() override {}

private:
    std::vector<uint8_t> mData;
};

class NullTexture : public Texture {
public:
    NullTexture(RenderSystem* renderSystem, const std::string& name, const std::string& group, TextureType type,
                uint32_t width, uint32_t height, uint32_t depth, uint32_t numMipmaps, PixelFormat format,
                unsigned usage, bool hwGamma, uint32_t fsaa);
};

class NullTextureManager : public TextureManager {
public:
    explicit NullTextureManager(RenderSystem* renderSystem) : mRenderSystem(renderSystem) {}

protected:
    TexturePtr createTextureImpl(const std::string& name, const std::string& group, TextureType texType,
                                 uint32_t width, uint32_t height, uint32_t depth, uint32_t numMipmaps,
                                 PixelFormat format, unsigned usage, bool hwGamma, uint32_t fsaa) override;

private:
    RenderSystem* mRenderSystem;
};

}  // namespace VORN
