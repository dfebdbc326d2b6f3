// A transform in the scene graph: local position, orientation and scale relative to its parent,
// and the derived (world) transform computed from the parent chain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/SceneTypes.h"
#include "vorn/core/Vector3.h"

namespace VORN {

class Node {
public:
    using NodeVec = std::vector<Node*>;

    // Told about one node: after its derived transform was recomputed, when it goes, and (the
    // last slot) whenever its local transform or parent link changed.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void nodeUpdated(const Node*) {}
        virtual void nodeDestroyed(const Node*) {}
        virtual void nodeTransformChanged(const Node*) {}
    };

    Node(IdType id, SceneMemoryMgrTypes memoryType);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    IdType getId() const { return mId; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    SceneMemoryMgrTypes getMemoryType() const { return mMemoryType; }
    bool isStatic() const { return mMemoryType == SCENE_STATIC; }

    // One listener per node (null: none); not owned.
    void setListener(Listener* listener) { mListener = listener; }
    Listener* getListener() const { return mListener; }

    // ---- Local transform ------------------------------------------------------------------
    void setPosition(const Vector3& pos);
    void setPosition(Real x, Real y, Real z) { setPosition(Vector3(x, y, z)); }
    const Vector3& getPosition() const { return mPosition; }
    void setOrientation(const Quaternion& q);
    void setOrientation(Real w, Real x, Real y, Real z) { setOrientation(Quaternion(w, x, y, z)); }
    const Quaternion& getOrientation() const { return mOrientation; }
    void resetOrientation() { setOrientation(Quaternion::IDENTITY); }
    void setScale(const Vector3& scale);
    void setScale(Real x, Real y, Real z) { setScale(Vector3(x, y, z)); }
    const Vector3& getScale() const { return mScale; }

    void translate(const Vector3& d, TransformSpace relativeTo = TS_PARENT);
    void rotate(const Quaternion& q, TransformSpace relativeTo = TS_LOCAL);
    void scale(const Vector3& factor) { setScale(mScale * factor); }

    void setInheritOrientation(bool inherit);
    bool getInheritOrientation() const { return mInheritOrientation; }
    void setInheritScale(bool inherit);
    bool getInheritScale() const { return mInheritScale; }

    // ---- Hierarchy --------------------------------------------------------------------------
    Node* getParent() const { return mParent; }
    // Takes a node without a parent; a node that has one is moved from it.
    void addChild(Node* child);
    // Detaches the child (it is not destroyed); a node that is no child of this one is ignored.
    void removeChild(Node* child);
    void removeAllChildren();
    size_t numChildren() const { return mChildren.size(); }
    Node* getChild(size_t index) const { return mChildren.at(index); }
    const NodeVec& getChildren() const { return mChildren; }

    // ---- Derived transform -----------------------------------------------------------------
    // As of the last scene-graph update.
    const Vector3& _getDerivedPosition() const { return mDerivedPosition; }
    const Quaternion& _getDerivedOrientation() const { return mDerivedOrientation; }
    const Vector3& _getDerivedScale() const { return mDerivedScale; }
    const Matrix4& _getFullTransform() const { return mFullTransform; }

    // Recomputed now from the whole parent chain (also stored as the cached values).
    Vector3 _getDerivedPositionUpdated();
    Quaternion _getDerivedOrientationUpdated();
    Vector3 _getDerivedScaleUpdated();
    const Matrix4& _getFullTransformUpdated();
    // The same, recomputing every node of the chain even when nothing it depends on changed.
    const Matrix4& _getFullTransformUpdatedFirstForm();

    // The derived transform of the current local values of the whole chain, without caching:
    // the same values the updated getters give, and safe for several threads at once as long as
    // nobody changes the chain meanwhile.
    void _computeDerivedTransform(Vector3& position, Quaternion& orientation, Vector3& scale) const;
    // The full transform of those values, likewise without caching.
    Matrix4 _computeFullTransform() const;

    Vector3 convertLocalToWorldPosition(const Vector3& localPos);
    Vector3 convertWorldToLocalPosition(const Vector3& worldPos);

    // Recomputes the derived transform from the parent's cached one (parent first).
    void _updateFromParent();
    bool _isTransformDirty() const { return mTransformDirty; }
    // Whether recomputing the derived transform now would give what it holds: its local values
    // and its parent link are as they were, the parent's derived transform has not been
    // recomputed since, and no listener waits to be told of the recomputation.
    bool _isDerivedCurrent() const
    {
        return !mTransformDirty && !mListener && mParentStampUsed == (mParent ? mParent->mDerivedStamp : 0);
    }
    void _setTransformDirty() { mTransformDirty = true; }

protected:
    // Told after every change of the local transform or of the parent link.
    virtual void _notifyTransformChanged() {}

private:
    void markDirty();
    // Brings the chain up to date from the root down; keepCurrent leaves current nodes alone.
    const Matrix4& updateChain(bool keepCurrent);

    IdType mId;
    std::string mName;
    SceneMemoryMgrTypes mMemoryType;
    Node* mParent = nullptr;
    NodeVec mChildren;
    Listener* mListener = nullptr;

    Vector3 mPosition;
    Quaternion mOrientation;
    Vector3 mScale;
    bool mInheritOrientation = true;
    bool mInheritScale = true;
    bool mTransformDirty = true;

    // Changes with every recomputation of the derived transform, and no two nodes share one (so
    // never 0); the parent's stamp the derived transform was computed from (0: without parent).
    uint64_t mDerivedStamp;
    uint64_t mParentStampUsed = 0;

    Vector3 mDerivedPosition;
    Quaternion mDerivedOrientation;
    Vector3 mDerivedScale;
    Matrix4 mFullTransform;
};

}  // namespace VORN
