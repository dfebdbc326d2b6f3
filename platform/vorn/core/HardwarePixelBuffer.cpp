/*
 * Guards access to the pixels of one surface and builds copies to and from memory on top of the
 * lock. Both blit pairs end in their box forms, which lock the box, convert between pixel formats
 * and unlock, so a blit raises the engine exception while the caller still holds a lock. The
 * checks sit here, and a derived class supplies the real access through lockImpl and unlockImpl.
 * Render targets, one for each depth slice, are owned by the buffer and go with it.
 */
#include "vorn/core/HardwarePixelBuffer.h"

#include "vorn/core/Exception.h"
#include "vorn/core/PixelUtil.h"
#include "vorn/core/RenderTexture.h"

namespace VORN {

HardwarePixelBuffer::HardwarePixelBuffer(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format,
                                         unsigned usage)
    : mWidth(width), mHeight(height), mDepth(depth), mFormat(format), mUsage(usage)
{
}

// Defined here because the header only declares RenderTexture, and destroying the owned targets
// needs the full type.
HardwarePixelBuffer::~HardwarePixelBuffer() = default;

size_t HardwarePixelBuffer::getSizeInBytes() const
{
    return PixelUtil::getMemorySize(mWidth, mHeight, mDepth, mFormat);
}

// Right, bottom and back are exclusive, and an empty or reversed box is refused. On a surface 4
// wide, left 0 with right 4 fits, while left 4 with right 4 does not.
bool HardwarePixelBuffer::fits(const Box& box) const
{
    return box.left < box.right && box.top < box.bottom && box.front < box.back && box.right <= mWidth &&
           box.bottom <= mHeight && box.back <= mDepth;
}

const PixelBox& HardwarePixelBuffer::lock(const Box& box, LockOptions options)
{
    if (mLocked)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Cannot lock this buffer: it is already locked",
                    "HardwarePixelBuffer::lock");
    if (!fits(box))
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The lock box lies outside the buffer", "HardwarePixelBuffer::lock");
    mCurrentLock = lockImpl(box, options);
    // Set only after lockImpl returns, so an exception from it leaves the buffer unlocked.
    mLocked = true;
    return mCurrentLock;
}

void* HardwarePixelBuffer::lock(LockOptions options)
{
    return lock(Box(0, 0, 0, mWidth, mHeight, mDepth), options).data;
}

void HardwarePixelBuffer::unlock()
{
    if (!mLocked)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Cannot unlock this buffer: it is not locked",
                    "HardwarePixelBuffer::unlock");
    unlockImpl();
    mLocked = false;
    mCurrentLock = PixelBox();
}

const PixelBox& HardwarePixelBuffer::getCurrentLock() const
{
    if (!mLocked)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The buffer is not locked", "HardwarePixelBuffer::getCurrentLock");
    return mCurrentLock;
}

void HardwarePixelBuffer::blitFromMemory(const PixelBox& src, const Box& dstBox)
{
    if (src.getWidth() != dstBox.getWidth() || src.getHeight() != dstBox.getHeight() ||
        src.getDepth() != dstBox.getDepth())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Source and destination differ in size",
                    "HardwarePixelBuffer::blitFromMemory");
    // dst refers to mCurrentLock, which unlock() resets, so the conversion has to come before the
    // unlock.
    const PixelBox& dst = lock(dstBox, HBL_WRITE_ONLY);
    PixelUtil::bulkPixelConversion(src, dst);
    unlock();
}

void HardwarePixelBuffer::blitFromMemory(const PixelBox& src)
{
    blitFromMemory(src, Box(0, 0, 0, mWidth, mHeight, mDepth));
}

void HardwarePixelBuffer::blitToMemory(const Box& srcBox, const PixelBox& dst)
{
    if (dst.getWidth() != srcBox.getWidth() || dst.getHeight() != srcBox.getHeight() ||
        dst.getDepth() != srcBox.getDepth())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Source and destination differ in size",
                    "HardwarePixelBuffer::blitToMemory");
    const PixelBox& src = lock(srcBox, HBL_READ_ONLY);
    PixelUtil::bulkPixelConversion(src, dst);
    unlock();
}

void HardwarePixelBuffer::blitToMemory(const PixelBox& dst)
{
    blitToMemory(Box(0, 0, 0, mWidth, mHeight, mDepth), dst);
}

RenderTexture* HardwarePixelBuffer::getRenderTarget(size_t slice) const
{
    return slice < mSliceTargets.size() ? mSliceTargets[slice].get() : nullptr;
}

void HardwarePixelBuffer::_createRenderTargets(RenderSystem* renderSystem, const std::string& baseName)
{
    // A repeated call replaces the earlier targets, so pointers got from getRenderTarget do not
    // survive it.
    mSliceTargets.clear();
    for (uint32_t z = 0; z < mDepth; ++z) {
        // With the base name "rt", depth 1 gives "rt" and depth 3 gives "rt/0", "rt/1" and "rt/2".
        const std::string name = mDepth == 1 ? baseName : baseName + "/" + std::to_string(z);
        mSliceTargets.push_back(std::make_unique<RenderTexture>(renderSystem, name, this, z));
    }
}

}  // namespace VORN
