// Material constants of many datablocks packed into shared constant buffers: each user gets a
// slot in a pool buffer of its hash (datablocks with the same textures share one), and dirty
// users are uploaded once before a pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace VORN {

class ConstBufferPacked;
class ConstBufferPool;
class RenderSystem;
class GL3PlusVaoManager;

class ConstBufferPoolUser {
public:
    ConstBufferPoolUser() = default;
    virtual ~ConstBufferPoolUser() = default;

    uint32_t getAssignedSlot() const { return mAssignedSlot; }
    const struct ConstBufferPoolBuffer* getAssignedPool() const { return mAssignedPool; }

protected:
    friend class ConstBufferPool;
    // Writes the user's constants (bytesPerSlot bytes) at dstPtr.
    virtual void uploadToConstBuffer(char* dstPtr, uint8_t dirtyFlags) = 0;
    virtual void uploadToExtraBuffer(char* dstPtr) {}
    virtual void notifyOptimizationStrategyChanged() {}

private:
    uint32_t mAssignedSlot = 0;
    struct ConstBufferPoolBuffer* mAssignedPool = nullptr;
    ConstBufferPool* mPoolOwner = nullptr;
    uint8_t mDirtyFlags = 0;
};

struct ConstBufferPoolBuffer {
    uint32_t hash = 0;
    std::vector<uint32_t> freeSlots;
    ConstBufferPacked* materialBuffer = nullptr;
};

class ConstBufferPool {
public:
    enum DirtyFlags : uint8_t {
        DirtyNone = 0,
        DirtyConstBuffer = 1,
        DirtyExtraBuffer = 2
    };
    enum OptimizationStrategy {
        LowerCpuOverhead,
        LowerGpuOverhead
    };

    explicit ConstBufferPool(uint32_t bytesPerSlot);
    virtual ~ConstBufferPool();

    // Gives user a slot in a pool of that hash (a new pool when every one is full). A user that
    // already has a slot in such a pool keeps it.
    void requestSlot(uint32_t hash, ConstBufferPoolUser* user, bool wantsExtraBuffer);
    void releaseSlot(ConstBufferPoolUser* user);
    void scheduleForUpdate(ConstBufferPoolUser* user, uint8_t dirtyFlags = DirtyConstBuffer);
    // Writes every scheduled user's constants into its pool buffer.
    void uploadDirtyDatablocks();

    uint32_t getSlotsPerPool() const { return mSlotsPerPool; }
    uint32_t getBytesPerSlot() const { return mBytesPerSlot; }
    size_t getNumPools() const;
    void setOptimizationStrategy(OptimizationStrategy strategy) { mOptimizationStrategy = strategy; }
    OptimizationStrategy getOptimizationStrategy() const { return mOptimizationStrategy; }
    void _changeRenderSystem(RenderSystem* newRs);

protected:
    void destroyAllPools();

    uint32_t mBytesPerSlot;
    uint32_t mSlotsPerPool = 0;
    size_t mBufferSize = 0;
    std::map<uint32_t, std::vector<ConstBufferPoolBuffer*>> mPools;
    std::vector<ConstBufferPoolUser*> mDirtyUsers;
    GL3PlusVaoManager* mVaoManager = nullptr;
    OptimizationStrategy mOptimizationStrategy = LowerCpuOverhead;
};

}  // namespace VORN
