#include "render/KDTreeBase.h"

#include <algorithm>

namespace zel {

size_t KDTreeBase::totalItems() const
{
    size_t n = items.size();
    for (const auto& c : children)
        if (c)
            n += c->totalItems();
    return n;
}

void KDTreeBase::build(std::vector<int32_t> itemList, int depthLimit, int maxItems, bool recurse)
{
    items = std::move(itemList);
    std::sort(items.begin(), items.end());
    children[0].reset();
    children[1].reset();
    // The root bounds its items; children arrive with their half box already set.
    if (depth == 0) {
        box = VORN::Aabb::BOX_NULL;
        for (int32_t item : items)
            box.merge(itemBounds(item));
    }
    split(depthLimit, maxItems, recurse);
}

void KDTreeBase::split(int depthLimit, int maxItems, bool recurse)
{
    if (box.isNull() || box.isInfinite() || box.getHalfSize().squaredLength() < 0.1f || depth >= depthLimit ||
        static_cast<int>(items.size()) <= maxItems)
        return;

    const VORN::Vector3 half = box.getHalfSize();
    splitAxis = half.x >= half.y && half.x >= half.z ? 0 : (half.y >= half.z ? 1 : 2);
    splitPoint = box.getCenter()[static_cast<size_t>(splitAxis)];

    std::vector<int32_t> side[2];
    std::vector<int32_t> stay;
    for (int32_t item : items) {
        const VORN::Aabb b = itemBounds(item);
        const float lo = b.getMinimum()[static_cast<size_t>(splitAxis)];
        const float hi = b.getMaximum()[static_cast<size_t>(splitAxis)];
        if (hi <= splitPoint)
            side[0].push_back(item);
        else if (lo >= splitPoint)
            side[1].push_back(item);
        else
            stay.push_back(item);
    }

    for (int s = 0; s < 2; ++s) {
        if (static_cast<int>(side[s].size()) < maxItems) {
            stay.insert(stay.end(), side[s].begin(), side[s].end());
            continue;
        }
        VORN::Vector3 mn = box.getMinimum();
        VORN::Vector3 mx = box.getMaximum();
        if (s == 0)
            mx[static_cast<size_t>(splitAxis)] = splitPoint;
        else
            mn[static_cast<size_t>(splitAxis)] = splitPoint;
        const VORN::Vector3 widen(1e-4f, 1e-4f, 1e-4f);
        auto child = makeChild();
        child->depth = depth + 1;
        child->box = VORN::Aabb::newFromExtents(mn - widen, mx + widen);
        child->items = std::move(side[s]);
        if (recurse)
            child->split(depthLimit, maxItems, recurse);
        children[s] = std::move(child);
    }
    std::sort(stay.begin(), stay.end());
    items = std::move(stay);
}

}  // namespace zel
