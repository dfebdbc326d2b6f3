// The pick mesh of a model object as the scene query reads it, and the arrays that objects hand
// to their renderables and to this record.
#pragma once

#include <cstdint>
#include <memory>

#include "render/KDTreeBase.h"
#include "render/MeshArrays.h"
#include "vorn/core/Aabb.h"

namespace VORN {
class SceneNode;
}

namespace zel {

class BaseObject;
class CollisionData3;

// The arrays of the last meshes an object was given, shared by the object and its record.
struct GeoMeshData {
    SharedVector3Array linePositions;
    SharedVector3Array facePositions;
    SharedIndexArray lineIndices;
    SharedIndexArray facePositionIndices;
    SharedVector3Array faceNormals;
    SharedIndexArray faceNormalIndices;
    int32_t meshKind = 0;
    bool changed = true;
};

// A tree over segment (two indices) or triangle (three indices) start offsets of a record.
class CollisionObject3 : public KDTreeBase {
public:
    CollisionObject3(const CollisionData3* record, int32_t kind) : owner(record), itemKind(kind) {}
    VORN::Aabb itemBounds(int32_t item) const override;

    const CollisionData3* owner;
    int32_t itemKind;  // 0 segments, 1 triangles

protected:
    std::unique_ptr<KDTreeBase> makeChild() const override
    {
        return std::make_unique<CollisionObject3>(owner, itemKind);
    }
};

class CollisionData3 {
public:
    CollisionData3() : segmentTree(this, 0), triangleTree(this, 1) {}
    CollisionData3(const CollisionData3&) = delete;
    CollisionData3& operator=(const CollisionData3&) = delete;

    std::weak_ptr<BaseObject> owner;
    Vector3Array positions;
    IndexArray segmentIndices;
    IndexArray triangleIndices;
    CollisionObject3 segmentTree;
    CollisionObject3 triangleTree;
    int32_t pickKind = 0;
    uint32_t visibilityBits = 0;
    VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
    VORN::SceneNode* node = nullptr;
    int32_t meshKind = 0;
};

// A new record from the collision memory pool when it exists, else from the heap.
std::shared_ptr<CollisionData3> makeCollisionData();

}  // namespace zel
