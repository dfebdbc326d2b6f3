// The boxes and items the split of an imported drawing measures its lines into, shared with the
// import, which measures each line as it makes it.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace zel {

class MultiLine;
class SingleLine;

namespace drawingsplit {

// minimum x, maximum z, maximum x, minimum z
struct SplitBox {
    float minX = FLT_MAX, maxZ = -FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX;
    void add(const SplitBox& b)
    {
        minX = std::min(minX, b.minX), maxX = std::max(maxX, b.maxX);
        minZ = std::min(minZ, b.minZ), maxZ = std::max(maxZ, b.maxZ);
    }
    void add(float x, float z)
    {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
    bool inside(const SplitBox& outer) const
    {
        return minX >= outer.minX && maxX <= outer.maxX && minZ >= outer.minZ && maxZ <= outer.maxZ;
    }
};

// The edges of a line (closed: one per vertex) and the box of its vertices' x and z.
size_t edgeCount(const SingleLine& line);
SplitBox lineBox(const SingleLine& line);

// An item of a split node: its box, its weight (edges of a line, 1 for a text) and its index.
struct SplitItem {
    SplitBox box;
    size_t weight = 0;
    size_t index = 0;
};

// Outlines' lines measured as they were made: for each outline an item per line in the lines'
// order (its box, edges and index).
using MeasuredLines = std::unordered_map<const MultiLine*, std::vector<SplitItem>>;

}  // namespace drawingsplit
}  // namespace zel
