// The scene-level tree: pick meshes indexed by their world boxes. The scene query keeps two of
// these and swaps them after a rebuild, so queries walk a finished tree.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "render/CollisionData3.h"
#include "render/KDTreeBase.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"

namespace zel {

struct CollisionObjectList {
    std::vector<std::shared_ptr<CollisionData3>> items;
    std::vector<std::shared_ptr<CollisionData3>> visible;
};

class CollisionObjectContainer3 : public KDTreeBase {
public:
    explicit CollisionObjectContainer3(const CollisionObjectList* list) : objects(list) {}
    const CollisionObjectList* objects;

protected:
    std::unique_ptr<KDTreeBase> createChild() const override
    {
        return std::make_unique<CollisionObjectContainer3>(objects);
    }
    int32_t classify(uint32_t id) const override;
    VORN::Aabb computeBounds(const std::vector<uint32_t>& list) const override;
};

// Nodes the frustum reaches (far plane ignored), with whether they lie wholly inside.
void collectFrustumNodes(const KDTreeBase& root, const VORN::Plane planes[6],
                         std::vector<std::pair<const KDTreeBase*, bool>>& list);
// Nodes whose boxes, grown by tolerance, the ray reaches.
void collectRayNodes(const KDTreeBase& root, const VORN::Ray& ray, float tolerance,
                     std::vector<const KDTreeBase*>& list);

}  // namespace zel
