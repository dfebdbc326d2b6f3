// The pick mesh of a model object or text batch as the scene query reads it. Its vertices,
// index lists and the two trees over them form one immutable snapshot: a refresh builds a new
// snapshot and publishes it with one atomic swap, so a query never walks a tree while it is
// being built.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "render/FastArray_MA.h"
#include "render/KDTreeBase.h"
#include "render/MeshArrays.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"

namespace VORN {
class SceneNode;
}

namespace zel {

class BaseObject;
class TextBatch;
class CollisionData3;
struct PickMesh;

// The arrays of the last meshes an object was given, shared by the object and its record.
// Owners replace whole arrays, never edit them in place.
struct GeoMeshData {
    SharedVector3Array linePositions;
    SharedVector3Array meshPositions;
    SharedIndexArray lineIndices;
    SharedIndexArray triangleIndices;
    SharedVector3Array normals;
    SharedIndexArray normalIndices;
    // One tag per element (triangle or segment) where the owner tags them; null otherwise.
    SharedIndexArray elementTags;
    float pickMargin = 0.0f;
    int32_t meshKind = 0;
    bool dirty = true;
};

struct PrimitiveHit {
    float distance = 0.0f;
    uint32_t id = 0;
};

// The tree over a pick mesh's segments (kind 0, ids 0, 2, 4, ...) or triangles (kind 1, ids 0,
// 3, 6, ...). Vertices are local to the record's scene node.
class CollisionObject3 : public KDTreeBase {
public:
    CollisionObject3(const PickMesh* mesh, int32_t treeKind);
    ~CollisionObject3() override;

    void clear() override;
    // Builds the tree over every primitive of the owner's index list (kind's step apart). Up to
    // leafMin primitives make one leaf, which is filled directly: the same node build would
    // make, without its passes over the list.
    void buildOverAll(int maxDepth, int leafMin);
    // After build: gives every node of the tree that keeps many ids a finer index over them
    // (a hierarchy of primitive boxes) that ray queries walk instead of the node's whole list.
    // The hits and their order stay those of the list.
    void buildRayIndex();

    int32_t step() const { return kind == 0 ? 2 : 3; }
    // Appends the hits of the mesh and sorts all hits by distance; true when any were added.
    // node and pickMargin come from the record the mesh belongs to.
    bool queryRay(const VORN::Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits, const VORN::SceneNode* node,
                  float pickMargin) const;
    // flags bit 0: the primitives only need to cross the frustum (else wholly inside); bit 1:
    // collect the ids of the primitives found.
    bool queryFrustum(const VORN::Plane planes[6], int flags, std::vector<uint32_t>& found,
                      const VORN::SceneNode* node) const;

    const PickMesh* owner;
    int32_t kind;

protected:
    std::unique_ptr<KDTreeBase> createChild() const override { return std::make_unique<CollisionObject3>(owner, kind); }
    int32_t classify(uint32_t id) const override;
    VORN::Aabb computeBounds(const std::vector<uint32_t>& list) const override;

private:
    void rayNode(const KDTreeBase& node, const VORN::Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits) const;
    bool frustumNode(const KDTreeBase& node, const VORN::Plane planes[6], int flags, std::vector<uint32_t>& found,
                     bool root) const;
    bool primitiveCrosses(uint32_t id, const VORN::Plane planes[6]) const;
    bool primitiveInside(uint32_t id, const VORN::Plane planes[6]) const;
    void rayPrimitive(uint32_t id, const VORN::Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits) const;

    struct RayIndex;
    std::unique_ptr<RayIndex> rayIndex_;
};

// One published state of a pick mesh.
struct PickMesh {
    PickMesh() : lineTree(this, 0), triangleTree(this, 1) {}
    PickMesh(const PickMesh&) = delete;
    PickMesh& operator=(const PickMesh&) = delete;

    FastArray_MA<VORN::Vector3> vertices;
    FastArray_MA<int32_t> lineIndices;
    FastArray_MA<int32_t> triangleIndices;
    float pickMargin = 0.0f;  // the owner's extra ray tolerance
    CollisionObject3 lineTree;
    CollisionObject3 triangleTree;
};

// The vertices of a primitive (two for segments, three for triangles).
void fetchSegment(const PickMesh& mesh, uint32_t id, VORN::Vector3 out[2]);
void fetchTriangle(const PickMesh& mesh, uint32_t id, VORN::Vector3 out[3]);

// Builds a snapshot from arrays (absent arrays count as empty) with the trees built over all
// primitives (maxDepth 5, leafMin 32). Indices past the vertices are dropped with their
// primitive, so the trees never read outside the arrays. Triangle indices refer to
// facePositions when given (stored after the line positions), else to positions.
std::shared_ptr<PickMesh> buildPickMesh(const Vector3Array* positions, const IndexArray* lineIndices,
                                        const IndexArray* triangleIndices, float pickMargin = 0.0f,
                                        const Vector3Array* facePositions = nullptr);

class CollisionData3 {
public:
    CollisionData3();
    CollisionData3(const CollisionData3&) = delete;
    CollisionData3& operator=(const CollisionData3&) = delete;

    // The current snapshot (never null; empty before the first publish). Readers keep the
    // returned pointer for the length of their query. A snapshot given by publishMesh and not
    // built yet is built here, by the first reader.
    std::shared_ptr<const PickMesh> mesh() const;
    void publish(std::shared_ptr<const PickMesh> next);
    // Publishes the snapshot of an owner's arrays: segments on the line positions, triangles
    // on the face positions (on the line positions when an owner gives no face positions, as
    // text batches do). The record keeps the arrays (owners replace whole arrays, never edit
    // them in place) and builds the snapshot when it is first read, so that a refresh pass
    // rebuilding many objects builds no pick mesh nobody asks for.
    void publishMesh(const GeoMeshData& data);
    // The same snapshot built and published at once.
    void publishMeshNow(const GeoMeshData& data);
    // True while a snapshot given by publishMesh waits for its first reader.
    bool meshPending() const { return pendingSet_.load(std::memory_order_acquire); }

    // Ray and frustum queries on the current snapshot.
    bool queryRay(const VORN::Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits, bool triangles) const;
    bool queryFrustum(const VORN::Plane planes[6], int queryFlags, std::vector<uint32_t>& found, bool triangles) const;

    // Items held by the current snapshot's trees.
    struct TreeView {
        const CollisionData3* record;
        int32_t kind;
        size_t totalItems() const;
    };
    TreeView lineTree{this, 0};
    TreeView triangleTree{this, 1};
    // Counts of the current snapshot's arrays.
    struct CountView {
        const CollisionData3* record;
        int32_t which;  // 0 vertices, 1 segment indices, 2 triangle indices
        size_t size() const;
    };
    CountView vertices{this, 0};
    CountView lineIndices{this, 1};
    CountView triangleIndices{this, 2};

    VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
    VORN::SceneNode* sceneNode = nullptr;  // the owner's node; the vertices are local to it
    int32_t flags = -1;                    // bit 0 pickable, 1 snappable, 2 in view
    uint32_t queryMask = 0xFFFFFFFFu;      // the owner's user visibility bits at the last refresh
    int32_t meshKind = 0;
    std::weak_ptr<BaseObject> owner;
    std::weak_ptr<TextBatch> ownerBatch;

private:
    // The arrays of the snapshot publishMesh announced, until it is built.
    struct PendingMesh {
        SharedVector3Array positions;
        SharedIndexArray lineIndices;
        SharedIndexArray triangleIndices;
        SharedVector3Array facePositions;
        float pickMargin = 0.0f;
    };
    void buildPending() const;

    mutable std::shared_ptr<const PickMesh> mesh_;
    mutable std::mutex pendingLock_;
    mutable PendingMesh pending_;
    mutable std::atomic<bool> pendingSet_{false};
};

// A new record from the collision memory pool when it exists, else from the blocks of records
// let go (or the heap).
std::shared_ptr<CollisionData3> makeCollisionData();
// New empty mesh arrays, from the blocks of those let go (or the heap).
std::shared_ptr<GeoMeshData> newGeoMeshData();

}  // namespace zel
