/*
 * Hands out fixed-size slots in shared constant buffers and uploads the constants of users that
 * changed. requestSlot assigns a slot and schedules the user, scheduleForUpdate collects further
 * changes, and uploadDirtyDatablocks writes them and empties the list. _changeRenderSystem must
 * supply a GL3PlusRenderSystem before the first request, since the buffer size and slot count are
 * worked out there.
 */
#include "vorn/gl/ConstBufferPool.h"

#include <algorithm>
#include <vector>

#include "vorn/core/BufferPacked.h"
#include "vorn/core/Exception.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"

namespace VORN {

ConstBufferPool::ConstBufferPool(uint32_t bytesPerSlot) : mBytesPerSlot(bytesPerSlot) {}

ConstBufferPool::~ConstBufferPool()
{
    destroyAllPools();
}

void ConstBufferPool::destroyAllPools()
{
    for (auto& [hash, pools] : mPools) {
        for (ConstBufferPoolBuffer* pool : pools) {
            if (mVaoManager && pool->materialBuffer)
                mVaoManager->destroyConstBuffer(pool->materialBuffer);
            delete pool;
        }
    }
    mPools.clear();
    mDirtyUsers.clear();
}

size_t ConstBufferPool::getNumPools() const
{
    size_t count = 0;
    for (const auto& [hash, pools] : mPools)
        count += pools.size();
    return count;
}

void ConstBufferPool::_changeRenderSystem(RenderSystem* newRs)
{
    destroyAllPools();
    mVaoManager = nullptr;
    if (auto* gl = dynamic_cast<GL3PlusRenderSystem*>(newRs)) {
        mVaoManager = static_cast<GL3PlusVaoManager*>(gl->getVaoManager());
        // The size is capped at 65536 bytes; with 256 bytes per slot that makes 256 slots. A
        // remainder smaller than a slot stays unused.
        mBufferSize = std::min<size_t>(mVaoManager->getConstBufferMaxSize(), 65536);
        mSlotsPerPool = static_cast<uint32_t>(mBufferSize / mBytesPerSlot);
    }
}

void ConstBufferPool::requestSlot(uint32_t hash, ConstBufferPoolUser* user, bool /*wantsExtraBuffer*/)
{
    if (!mVaoManager)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "The constant-buffer pool has no render system",
                    "ConstBufferPool::requestSlot");
    if (user->mAssignedPool && user->mAssignedPool->hash == hash)
        return;
    if (user->mAssignedPool)
        releaseSlot(user);
    std::vector<ConstBufferPoolBuffer*>& pools = mPools[hash];
    auto it = std::find_if(pools.begin(), pools.end(), [](ConstBufferPoolBuffer* p) { return !p->freeSlots.empty(); });
    ConstBufferPoolBuffer* pool = nullptr;
    if (it == pools.end()) {
        pool = new ConstBufferPoolBuffer();
        pool->hash = hash;
        pool->materialBuffer = mVaoManager->createConstBuffer(mBufferSize, BT_DEFAULT, nullptr, false);
        // Slots are pushed from high to low and taken from the back, so a new pool hands out 0, 1,
        // 2 in order, and a released slot is the next one reused.
        for (uint32_t slot = mSlotsPerPool; slot-- > 0;)
            pool->freeSlots.push_back(slot);
        pools.push_back(pool);
    } else {
        pool = *it;
    }
    user->mAssignedSlot = pool->freeSlots.back();
    pool->freeSlots.pop_back();
    user->mAssignedPool = pool;
    user->mPoolOwner = this;
    // The slot may still hold a former user's constants, so the new user's must be uploaded.
    scheduleForUpdate(user, DirtyConstBuffer);
}

void ConstBufferPool::releaseSlot(ConstBufferPoolUser* user)
{
    ConstBufferPoolBuffer* pool = user->mAssignedPool;
    if (!pool)
        return;
    pool->freeSlots.push_back(user->mAssignedSlot);
    user->mAssignedPool = nullptr;
    user->mAssignedSlot = 0;
    // The dirty list holds raw pointers, so a released user has to leave it; zero flags let a
    // later request queue it again.
    if (user->mDirtyFlags) {
        mDirtyUsers.erase(std::remove(mDirtyUsers.begin(), mDirtyUsers.end(), user), mDirtyUsers.end());
        user->mDirtyFlags = 0;
    }
}

void ConstBufferPool::scheduleForUpdate(ConstBufferPoolUser* user, uint8_t dirtyFlags)
{
    if (!user->mAssignedPool)
        return;
    // Non-zero flags mean the user is already listed, so repeated calls add it once and merge
    // their flags.
    if (!user->mDirtyFlags)
        mDirtyUsers.push_back(user);
    user->mDirtyFlags |= dirtyFlags;
}

void ConstBufferPool::uploadDirtyDatablocks()
{
    std::vector<char> bytes(mBytesPerSlot);
    for (ConstBufferPoolUser* user : mDirtyUsers) {
        if (user->mAssignedPool && (user->mDirtyFlags & DirtyConstBuffer)) {
            // One scratch block serves all users; clearing it keeps one user's bytes out of the
            // next one's slot.
            std::fill(bytes.begin(), bytes.end(), 0);
            user->uploadToConstBuffer(bytes.data(), user->mDirtyFlags);
            // Slot 3 with 256 bytes per slot is written at offset 768.
            user->mAssignedPool->materialBuffer->upload(bytes.data(),
                                                        static_cast<size_t>(user->mAssignedSlot) * mBytesPerSlot,
                                                        mBytesPerSlot);
        }
        user->mDirtyFlags = 0;
    }
    mDirtyUsers.clear();
}

}  // namespace VORN
