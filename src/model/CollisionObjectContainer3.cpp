/*
 * Sorts objects between the two halves of a bounding-box tree and gathers the tree nodes that a
 * view frustum or a ray reaches. Classification and bounds read item boxes through one helper, so
 * both see the same values. The two collectors walk down from a given node and append to the
 * caller's list without clearing it, a parent always before its children.
 */
#include "model/CollisionObjectContainer3.h"

#include "geometry/SpatialTests.h"

namespace zel {

using VORN::Aabb;
using VORN::Vector3;

// The scene query builds over the bounds copied into its entries; a list without entries is
// read from its records.
static const Aabb& itemBounds(const CollisionObjectList& list, uint32_t id)
{
    return list.entries.size() == list.items.size() ? list.entries[id].bounds : list.items[id]->bounds;
}

// Returns -1 for the first child, 1 for the second and 0 when neither holds the whole box. A box
// that fits both goes to the first. Both children must exist with their bounds set.
int32_t CollisionObjectContainer3::classify(uint32_t id) const
{
    const Aabb& box = itemBounds(*objects, id);
    if (firstChild->bounds.contains(box))
        return -1;
    if (secondChild->bounds.contains(box))
        return 1;
    return 0;
}

Aabb CollisionObjectContainer3::computeBounds(const std::vector<uint32_t>& list) const
{
    // An empty list keeps the node's present bounds instead of collapsing them to a null box.
    if (list.empty())
        return bounds;
    Aabb box = Aabb::BOX_NULL;
    for (uint32_t id : list)
        box.merge(itemBounds(*objects, id));
    return box;
}

void collectFrustumNodes(const KDTreeBase& node, const VORN::Plane planes[6],
                         std::vector<std::pair<const KDTreeBase*, bool>>& list)
{
    if (list.capacity() < 1023)
        list.reserve(1023);
    // Infinite and null boxes are decided here, so the plane test only gets finite ones.
    const FrustumResult r = node.bounds.isInfinite() ? FrustumResult{true, true}
                            : node.bounds.isNull()   ? FrustumResult{false, false}
                                                     : aabbInPlanes(planes, node.bounds);
    if (!r.intersects)
        return;
    list.emplace_back(&node, r.inside);
    // A node wholly inside stands for its entire subtree, so its descendants are not listed and
    // the caller has to expand it.
    if (r.inside)
        return;
    if (node.firstChild)
        collectFrustumNodes(*node.firstChild, planes, list);
    if (node.secondChild)
        collectFrustumNodes(*node.secondChild, planes, list);
}

namespace {

Aabb grown(const Aabb& box, float tolerance)
{
    Aabb b = box;
    // Null and infinite boxes pass through unchanged, as they have no finite size to enlarge.
    if (b.isFinite())
        b.m_halfSize += Vector3(tolerance, tolerance, tolerance);
    return b;
}

void rayChildren(const KDTreeBase& node, const VORN::Ray& ray, float tolerance, Vector3 m,
                 std::vector<const KDTreeBase*>& list)
{
    for (const KDTreeBase* child : {node.firstChild.get(), node.secondChild.get()}) {
        if (!child)
            continue;
        // m is a point on the ray. A child containing it passes it on; otherwise the middle of the
        // child's own hit span replaces it, so distances 2 and 6 give the point at 4.
        Vector3 next = m;
        // A child holding the middle of the parent's hit span is reached without a test.
        if (!child->bounds.contains(m)) {
            float nearT = 0, farT = 0;
            if (!rayHitAabb(ray, grown(child->bounds, tolerance), &nearT, &farT))
                continue;
            next = ray.getPoint((nearT + farT) * 0.5f);
        }
        list.push_back(child);
        rayChildren(*child, ray, tolerance, next, list);
    }
}

}  // namespace

void collectRayNodes(const KDTreeBase& root, const VORN::Ray& ray, float tolerance,
                     std::vector<const KDTreeBase*>& list)
{
    if (list.capacity() < 255)
        list.reserve(255);
    float nearT = 0, farT = 0;
    if (!rayHitAabb(ray, grown(root.bounds, tolerance), &nearT, &farT))
        return;
    // The root is added here because rayChildren lists only the nodes below the one it is given.
    list.push_back(&root);
    rayChildren(root, ray, tolerance, ray.getPoint((nearT + farT) * 0.5f), list);
}

}  // namespace zel
