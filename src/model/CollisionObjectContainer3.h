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
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"

namespace zel {

class BaseObject;
class TextBatch;

// ---- scene query records ---------------------------------------------------------------------
// The world transform of a pick mesh's vertices, copied from its owner's node on the
// application thread when the scene tree is gathered.
struct PickTransform {
    VORN::Vector3 position = VORN::Vector3::ZERO;
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    VORN::Vector3 scale = VORN::Vector3::UNIT_SCALE;
    bool identity = true;  // no node: the vertices are world points

    VORN::Vector3 toWorld(const VORN::Vector3& local) const;
};

// What the tree and its queries read of one listed mesh, copied from the record on the
// application thread before the rebuild job starts. Neither the job nor a query touches the
// record's owner or its node, which the application thread may change or destroy meanwhile.
struct CollisionEntry {
    std::shared_ptr<const PickMesh> mesh;
    PickTransform transform;
    VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
    int32_t flags = 0;  // the record's pickable (0x1) and snappable (0x2) bits; 0x4 in view at the last cull
    uint32_t queryMask = 0;
};

// One mesh found by a query.
struct CollisionHit {
    std::shared_ptr<CollisionData3> mesh;
    std::shared_ptr<const PickMesh> snapshot;  // the mesh state the items refer to
    const CollisionObject3* tree = nullptr;    // lineTree or triangleTree of snapshot
    PickTransform transform;                   // carries snapshot's vertices into the world
    std::vector<PrimitiveHit> items;           // ray queries: sorted by distance
    std::vector<uint32_t> ids;                 // frustum queries with ids collected
    uint32_t itemIndex = 0;                    // the mesh's place in the tree's list
};
using CollisionHitList = std::vector<CollisionHit>;

// The pick mesh of a record with what the scene tree needs of it (application thread).
CollisionEntry makeCollisionEntry(const CollisionData3& record);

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
    // Pick meshes of the objects, then of the batches, in list order, with their entries. Asks
    // each owner, which may rebuild its mesh: application thread.
    static void gatherMeshes(const std::vector<std::shared_ptr<BaseObject>>& objectsIn,
                             const std::vector<std::shared_ptr<TextBatch>>& textBatches,
                             std::vector<std::shared_ptr<CollisionData3>>& meshes, std::vector<CollisionEntry>& entries);
    // Refills the list with gathered meshes and builds the tree over it (any thread).
    void rebuild(std::vector<std::shared_ptr<CollisionData3>> meshes, std::vector<CollisionEntry> entries);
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
