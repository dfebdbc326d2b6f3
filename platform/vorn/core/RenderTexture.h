// A render target that draws into one surface (a slice) of a texture's pixel buffer. It belongs
// to that buffer and goes with it.
#pragma once

#include <cstddef>

#include "vorn/core/RenderTarget.h"

namespace VORN {

class HardwarePixelBuffer;

class RenderTexture : public RenderTarget {
public:
    RenderTexture(RenderSystem* renderSystem, const std::string& name, HardwarePixelBuffer* buffer, size_t zOffset);

    HardwarePixelBuffer* getBuffer() const { return mBuffer; }
    size_t getZOffset() const { return mZOffset; }
    // Texture rows are stored bottom-up on the GPU.
    bool requiresTextureFlipping() const override { return true; }
    // Copies the surface's pixels (converted to dst's format) into dst.
    void copyContentsToMemory(const PixelBox& dst) override;

private:
    HardwarePixelBuffer* mBuffer;
    size_t mZOffset;
};

}  // namespace VORN
