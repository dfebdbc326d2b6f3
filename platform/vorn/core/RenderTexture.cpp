/*
 * Takes its size from the pixel buffer once, at construction, and reads pixels back through that
 * buffer.
 */
#include "vorn/core/RenderTexture.h"

#include "vorn/core/HardwarePixelBuffer.h"

namespace VORN {

RenderTexture::RenderTexture(RenderSystem* renderSystem, const std::string& name, HardwarePixelBuffer* buffer,
                             size_t zOffset)
    : RenderTarget(renderSystem, name, buffer->getWidth(), buffer->getHeight()), mBuffer(buffer), mZOffset(zOffset)
{
}

void RenderTexture::copyContentsToMemory(const PixelBox& dst)
{
    const auto z = static_cast<uint32_t>(mZOffset);
    // The far edges are exclusive: slice 2 spans z 2 to 3, one slice deep.
    mBuffer->blitToMemory(Box(0, 0, z, getWidth(), getHeight(), z + 1), dst);
}

}  // namespace VORN
