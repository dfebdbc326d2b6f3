// Axis-aligned bounding-box trees over items known by a number: the primitives of one pick
// mesh (CollisionObject3) or the pick meshes of the scene (CollisionObjectContainer3). A node
// splits at the centre of its longest axis; an item that lies wholly in one half goes down,
// one that straddles the centre stays in the node.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Aabb.h"
#include "vorn/core/Vector3.h"

namespace zel {

class KDTreeBase {
public:
    KDTreeBase() = default;
    KDTreeBase(const KDTreeBase&) = delete;
    KDTreeBase& operator=(const KDTreeBase&) = delete;
    virtual ~KDTreeBase() = default;

    // Null box, depth 0, no children, no ids.
    virtual void clear();
    // Builds the subtree below a cleared node. Nodes split while their box is finite, its
    // half-size has a squared length of at least 0.1, the depth is below maxDepth and they hold
    // more than leafMin ids; a child that would get fewer than leafMin ids is dropped and its
    // ids stay. Ids kept by a split node are sorted ascending.
    void build(const std::vector<uint32_t>& list, int maxDepth, int leafMin);

    VORN::Aabb getBounds() const { return bounds; }
    VORN::Vector3 getCenter() const { return bounds.m_center; }
    // Ids of the node and its whole subtree.
    size_t totalItems() const;

    VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
    std::vector<uint32_t> ids;
    std::unique_ptr<KDTreeBase> firstChild;
    std::unique_ptr<KDTreeBase> secondChild;
    KDTreeBase* parent = nullptr;
    int32_t splitAxis = 0;
    int32_t depth = 0;

protected:
    virtual std::unique_ptr<KDTreeBase> createChild() const = 0;
    // -1 the item belongs to the first child, 1 to the second, 0 it stays here.
    virtual int32_t classify(uint32_t id) const = 0;
    // Box of the listed items; an empty list gives the node's current box.
    virtual VORN::Aabb computeBounds(const std::vector<uint32_t>& list) const { (void)list; return getBounds(); }
    // Called once per split, before classification.
    virtual void onSplit() {}

private:
    void chooseAxis();
};

// The axis (0 x, 1 y, 2 z) of a box's largest half-size; ties go to the first axis.
int32_t longestAxis(const VORN::Aabb& box);

// Ids of a node, then of the first child's subtree, then of the second's.
void appendSubtreeIds(const KDTreeBase& node, std::vector<uint32_t>& ids);

}  // namespace zel
