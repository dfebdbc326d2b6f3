#include "render/CollisionData3.h"

#include "frame/MemoryPool.h"

namespace zel {

VORN::Aabb CollisionObject3::itemBounds(int32_t item) const
{
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    const IndexArray& indices = itemKind == 0 ? owner->segmentIndices : owner->triangleIndices;
    const int corners = itemKind == 0 ? 2 : 3;
    for (int c = 0; c < corners; ++c) {
        const size_t at = static_cast<size_t>(item) + static_cast<size_t>(c);
        if (item < 0 || at >= indices.size())
            break;
        const int32_t p = indices[at];
        if (p >= 0 && static_cast<size_t>(p) < owner->positions.size())
            box.merge(owner->positions[static_cast<size_t>(p)]);
    }
    return box;
}

std::shared_ptr<CollisionData3> makeCollisionData()
{
    if (MemoryPool_CollsionData::getSingletonPtr())
        return std::allocate_shared<CollisionData3>(Allocator<CollisionData3, MemoryPool_CollsionData>());
    return std::make_shared<CollisionData3>();
}

}  // namespace zel
