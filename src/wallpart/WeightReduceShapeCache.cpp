/*
 * Maps a detail level and variant to a shared slot and builds that slot's mesh on first request
 * while holding only that slot's lock, so different slots can build in parallel.
 */
#include "wallpart/WeightReduceShapeCache.h"

namespace zel {

int WeightReduceShapeCache::slotFor(int sizeValue, int variant)
{
    if (variant < 1 || variant > 4)
        return -1;
    int sizeClass = sizeValue >= 24 ? 0 : sizeValue >= 20 ? 1 : sizeValue >= 16 ? 2 : sizeValue >= 12 ? 3
                                        : sizeValue >= 8  ? 4 : 5;
    // Size 16 with variant 3 gives 5 x 2 + 3 = 13; the largest result is 5 x 5 + 4 = 29.
    return 5 * sizeClass + variant;
}

std::shared_ptr<MoveableMesh> WeightReduceShapeCache::getOrBuild(int slot,
                                                            const std::function<std::shared_ptr<MoveableMesh>()>& build)
{
    if (slot < 0 || slot >= kSlotCount)
        return build();
    Slot& s = slots_[size_t(slot)];
    std::lock_guard guard(s.lock);
    // Tested under the lock; build must not request the same slot, because the mutex is not
    // recursive.
    if (!s.shape)
        s.shape = build();
    return s.shape;
}

std::shared_ptr<MoveableMesh> WeightReduceShapeCache::peek(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return {};
    const Slot& s = slots_[size_t(slot)];
    std::lock_guard guard(s.lock);
    return s.shape;
}

WeightReduceShapeCache& weightReduceShapeCache()
{
    static WeightReduceShapeCache cache;
    return cache;
}

}  // namespace zel
