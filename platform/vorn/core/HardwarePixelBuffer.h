// The pixels of one surface (face and mip level) of a texture: locked for direct access, or
// copied from and to memory with format conversion. Render-target textures also give one render
// target per slice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/PixelBox.h"

namespace VORN {

class RenderSystem;
class RenderTexture;

class HardwarePixelBuffer {
public:
    enum LockOptions {
        HBL_NORMAL,
        HBL_DISCARD,
        HBL_READ_ONLY,
        HBL_NO_OVERWRITE,
        HBL_WRITE_ONLY
    };

    HardwarePixelBuffer(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format, unsigned usage);
    virtual ~HardwarePixelBuffer();
    HardwarePixelBuffer(const HardwarePixelBuffer&) = delete;
    HardwarePixelBuffer& operator=(const HardwarePixelBuffer&) = delete;

    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    uint32_t getDepth() const { return mDepth; }
    PixelFormat getFormat() const { return mFormat; }
    unsigned getUsage() const { return mUsage; }
    size_t getSizeInBytes() const;

    // Locks a box of the surface and returns its pixels; the whole-surface form returns the
    // first pixel. A second lock, or a box outside the surface, raises the engine exception.
    const PixelBox& lock(const Box& box, LockOptions options);
    void* lock(LockOptions options);
    // Raises the engine exception when the buffer is not locked.
    void unlock();
    bool isLocked() const { return mLocked; }
    // The box of the current lock; raises the engine exception when there is none.
    const PixelBox& getCurrentLock() const;

    // Copies src into dstBox of the surface (same size; the format is converted). A size
    // mismatch or a box outside the surface raises the engine exception.
    void blitFromMemory(const PixelBox& src, const Box& dstBox);
    void blitFromMemory(const PixelBox& src);
    // Copies srcBox of the surface into dst (same size; the format is converted).
    void blitToMemory(const Box& srcBox, const PixelBox& dst);
    void blitToMemory(const PixelBox& dst);

    // The render target of a slice; null when the texture is no render target or the slice
    // does not exist.
    RenderTexture* getRenderTarget(size_t slice = 0) const;
    // Made by the texture for render-target usage, one per slice.
    void _createRenderTargets(RenderSystem* renderSystem, const std::string& baseName);

protected:
    // The pixels of box, valid until unlockImpl.
    virtual PixelBox lockImpl(const Box& box, LockOptions options) = 0;
    virtual void unlockImpl() = 0;

private:
    bool fits(const Box& box) const;

    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mDepth;
    PixelFormat mFormat;
    unsigned mUsage;
    bool mLocked = false;
    PixelBox mCurrentLock;
    std::vector<std::unique_ptr<RenderTexture>> mSliceTargets;
};

}  // namespace VORN
