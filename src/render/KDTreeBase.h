// A bounding-box tree over items known by an integer (offsets into index arrays of a pick
// mesh). Each node bounds its items; items that straddle a node's split stay in the node.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Aabb.h"

namespace zel {

class KDTreeBase {
public:
    virtual ~KDTreeBase() = default;

    // Builds this node over the items (kept in ascending order in the node). A node is split
    // along its longest axis at its centre when its box is finite, the squared length of its
    // half size is at least 0.1, its depth is below depthLimit and it holds more than maxItems
    // items; items wholly on one side go to that child (its box half of this one, widened by
    // 1e-4). A child left with fewer than maxItems items gives them back and is dropped. With
    // recurse the children are built the same way.
    void build(std::vector<int32_t> itemList, int depthLimit, int maxItems, bool recurse);

    // The box of one item; supplied by the kind of tree.
    virtual VORN::Aabb itemBounds(int32_t item) const = 0;

    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    std::vector<int32_t> items;
    int depth = 0;
    int splitAxis = 0;
    float splitPoint = 0.0f;
    std::unique_ptr<KDTreeBase> children[2];

    // Items held by the whole subtree.
    size_t totalItems() const;

protected:
    // A new empty node of the same kind.
    virtual std::unique_ptr<KDTreeBase> makeChild() const = 0;

private:
    void split(int depthLimit, int maxItems, bool recurse);
};

}  // namespace zel
