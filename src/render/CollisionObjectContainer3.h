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

class BaseObject;
class TextBatch;

// ---- scene query records ---------------------------------------------------------------------
// What a query reads of one listed mesh, taken by the rebuild on its own thread: queries on a
// published tree read these, never the record, which a later rebuild may be refreshing.
struct CollisionEntry {
    std::shared_ptr<const PickMesh> mesh;
    const VORN::SceneNode* node = nullptr;
    int32_t flags = 0;  // the record's pickable (0x1) and snappable (0x2) bits; 0x4 in view at the last cull
    uint32_t queryMask = 0;
};

// One mesh found by a query.
struct CollisionHit {
    std::shared_ptr<CollisionData3> mesh;
    std::shared_ptr<const PickMesh> snapshot;  // the mesh state the items refer to
    const CollisionObject3* tree = nullptr;    // lineTree or triangleTree of snapshot
    const VORN::SceneNode* node = nullptr;     // vertices are local to it (null: world)
    std::vector<PrimitiveHit> items;           // ray queries: sorted by distance
    std::vector<uint32_t> ids;                 // frustum queries with ids collected
    uint32_t itemIndex = 0;                    // the mesh's place in the tree's list
};
using CollisionHitList = std::vector<CollisionHit>;

struct CollisionObjectList {
    std::vector<std::shared_ptr<CollisionData3>> items;
    std::vector<std::shared_ptr<CollisionData3>> visible;
    std::vector<CollisionEntry> entries;  // one per item (scene query)
};

class CollisionObjectContainer3 : public KDTreeBase {
public:
    explicit CollisionObjectContainer3(const CollisionObjectList* list) : objects(list) {}
    const CollisionObjectList* objects;

    // ---- scene query ----------------------------------------------------------------------------
    // Refills the list (objects' meshes, then the batches') and builds the tree over it.
    void rebuild(const std::vector<std::shared_ptr<BaseObject>>& objectsIn,
                 const std::vector<std::shared_ptr<TextBatch>>& textBatches);
    // Marks the meshes the frustum reaches as in view and lists them as visible.
    void cullToFrustum(const VORN::Plane planes[6]);
    // Hits in node order (not sorted across meshes).
    static void queryRay(const CollisionObjectContainer3& tree, const VORN::Ray& ray, CollisionHitList& hits,
                         float tolerance, bool preferTriangles, bool snappableOnly);
    // flags bit 0 crossing (else window), bit 1 collect primitive ids.
    static void queryFrustum(const CollisionObjectContainer3& tree, const VORN::Plane planes[6], bool preferTriangles,
                             CollisionHitList& hits, int flags, bool requireInView, bool acceptSnappable);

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
