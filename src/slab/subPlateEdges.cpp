/*
 * Collects, under the child lock, the indices of outer-loop vertices flagged 256 or 1024; without
 * an outline the list ends up empty.
 */
#include "slab/subPlate.h"

#include <mutex>

namespace zel {

void subPlate::rebuildEdgeData()
{
    std::lock_guard<VORN::LightweightMutex> guard(childLock);
    openingCutEdges.clear();
    if (baseOutline.lines.empty()) return;
    const auto& v = baseOutline.lines[0].vertices;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].edgeFlags & (256 | 1024)) openingCutEdges.push_back(static_cast<int32_t>(i));
}

}  // namespace zel
