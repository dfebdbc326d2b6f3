// Meshes of weight-reduction blocks shared by all blocks of the same size class and variant. Safe
// to use from several regeneration tasks at once: each slot is built exactly once.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>

namespace zel {

class MoveableMesh;

class WeightReduceShapeCache {
public:
    static constexpr int kSlotCount = 30;

    // 5 x size class + variant, where the size class is 0 for an integer size of 24 or more, 1
    // for 20-23, 2 for 16-19, 3 for 12-15, 4 for 8-11 and 5 below 8. Variant 0 (and any variant
    // outside 1-4) has no slot: -1, such blocks build their own shape every time.
    static int slotFor(int sizeValue, int variant);

    // The slot's shape; the first caller builds it (others asking for that slot wait for it).
    // A slot outside the cache gets a fresh build that is not kept. A build that returns null
    // or throws leaves the slot empty for the next caller.
    std::shared_ptr<MoveableMesh> getOrBuild(int slot, const std::function<std::shared_ptr<MoveableMesh>()>& build);

    // The stored shape, empty while the slot is not built.
    std::shared_ptr<MoveableMesh> peek(int slot) const;

private:
    struct Slot {
        mutable std::mutex lock;
        std::shared_ptr<MoveableMesh> shape;
    };
    std::array<Slot, kSlotCount> slots_;
};

// The cache of the weight-reduction wall parts, one for the whole run.
WeightReduceShapeCache& weightReduceShapeCache();

}  // namespace zel
