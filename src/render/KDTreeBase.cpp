/*
 * Builds a binary tree over item ids by halving each node's box across its longest axis. build
 * recurses through hooks: computeBounds sizes a node, createChild makes its halves, onSplit runs
 * once both halves have boxes, and classify sends each id to a side. Ids that fit neither side
 * stay in the inner node, so a full listing must visit inner nodes as well as leaves.
 */
#include "render/KDTreeBase.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Math.h"

namespace zel {

// Ties go to the earlier axis, x before y before z: half sizes (2, 5, 5) give 1. The tolerance
// lets nearly equal sizes count as ties.
int32_t longestAxis(const VORN::Aabb& box)
{
    const VORN::Vector3 h = box.m_halfSize;
    const float m = std::max({std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)});
    const float tolerance = 1.1920929e-7f;
    if (VORN::Math::RealEqual(m, std::fabs(h.x), tolerance))
        return 0;
    if (VORN::Math::RealEqual(m, std::fabs(h.y), tolerance))
        return 1;
    return 2;
}

// Needed before building a node again: build does not split a node that still has children, and
// would store the whole list beside them.
void KDTreeBase::clear()
{
    bounds = VORN::Aabb::BOX_NULL;
    depth = 0;
    firstChild.reset();
    secondChild.reset();
    ids.clear();
}

size_t KDTreeBase::totalItems() const
{
    return ids.size() + (firstChild ? firstChild->totalItems() : 0) + (secondChild ? secondChild->totalItems() : 0);
}

void KDTreeBase::chooseAxis() { splitAxis = longestAxis(bounds); }

void KDTreeBase::build(const std::vector<uint32_t>& list, int maxDepth, int leafMin)
{
    bounds = computeBounds(list);
    chooseAxis();
    const VORN::Vector3 h = bounds.m_halfSize;
    // This is the squared half diagonal. Half sizes (0.2, 0.2, 0.1) give 0.09, below 0.1, so such
    // a small node stays a leaf however many ids it has.
    const double spread = double(h.x) * h.x + double(h.y) * h.y + double(h.z) * h.z;
    const bool split = !firstChild && !secondChild && bounds.isFinite() && spread >= 0.1 && depth < maxDepth &&
                       list.size() > static_cast<size_t>(leafMin);
    if (!split) {
        ids = list;
        return;
    }
    const VORN::Vector3 c = bounds.m_center;
    // The outer faces move out by 1e-4 so that items on them lie inside a half; the shared plane
    // stays exactly at the centre. With centre 0 and half size 2 on the split axis, the halves run
    // from -2.0001 to 0 and from 0 to 2.0001.
    const VORN::Vector3 hi = c + h + VORN::Vector3(1e-4f, 1e-4f, 1e-4f);
    const VORN::Vector3 lo = c - h - VORN::Vector3(1e-4f, 1e-4f, 1e-4f);
    VORN::Vector3 firstHi = hi, secondLo = lo;
    firstHi[static_cast<size_t>(splitAxis)] = c[static_cast<size_t>(splitAxis)];
    secondLo[static_cast<size_t>(splitAxis)] = c[static_cast<size_t>(splitAxis)];
    firstChild = createChild();
    secondChild = createChild();
    firstChild->bounds = VORN::Aabb::newFromExtents(lo, firstHi);
    secondChild->bounds = VORN::Aabb::newFromExtents(secondLo, hi);
    // These boxes and axes are provisional, for onSplit and classify; a child that is built
    // replaces them with bounds computed from its own ids.
    for (KDTreeBase* child : {firstChild.get(), secondChild.get()}) {
        child->chooseAxis();
        child->parent = this;
        child->depth = depth + 1;
    }
    onSplit();
    std::vector<uint32_t> stay, first, second;
    for (uint32_t id : list) {
        const int32_t side = classify(id);
        (side < 0 ? first : side > 0 ? second : stay).push_back(id);
    }
    // A part smaller than leafMin returns to this node and its child is dropped. With leafMin 10,
    // parts of 4 and 15 and 6 staying leave 10 ids here and one child of 15.
    auto settle = [&](std::unique_ptr<KDTreeBase>& child, const std::vector<uint32_t>& part) {
        if (part.size() < static_cast<size_t>(leafMin) || part.empty()) {
            stay.insert(stay.end(), part.begin(), part.end());
            child.reset();
        } else {
            child->build(part, maxDepth, leafMin);
        }
    };
    settle(firstChild, first);
    settle(secondChild, second);
    // Merged parts break the order, so the ids are sorted ascending; an unsplit node keeps the
    // order of its input list.
    std::sort(stay.begin(), stay.end());
    ids = std::move(stay);
    ids.shrink_to_fit();
}

// Appends a node's own ids before those of its children and leaves earlier contents of the vector
// in place. The result as a whole is not sorted.
void appendSubtreeIds(const KDTreeBase& node, std::vector<uint32_t>& ids)
{
    ids.insert(ids.end(), node.ids.begin(), node.ids.end());
    if (node.firstChild)
        appendSubtreeIds(*node.firstChild, ids);
    if (node.secondChild)
        appendSubtreeIds(*node.secondChild, ids);
}

}  // namespace zel
