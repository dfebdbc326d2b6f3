#include "stair/StairMirror.h"

#include <algorithm>

#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

void mirrorMeshZ(MoveableMesh* mesh)
{
    if (!mesh)
        return;
    for (VORN::Vector3& v : *mesh->positions)
        v.z = -v.z;
    for (PolygonData& polygon : *mesh->polygons)
        for (VORN::FastArray<int>& loop : polygon.loops)
            std::reverse(loop.begin(), loop.end());
    mesh->computeBounds();
    mesh->updatePolygonNormals();
}

void mirrorRebarBatchZ(RebarBatch* group)
{
    if (!group)
        return;
    VORN::Vector3 p = group->getPosition();
    p.z = -p.z;
    group->setPositionPlain(p);
    for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(true)) {
        if (bar->removed)
            continue;
        VORN::Vector3 offset = bar->offset;
        offset.z = -offset.z;
        bar->setOffset(offset);
        for (SingleLine& line : bar->shape.lines) {
            for (SingleLine::Vertex& v : line.vertices)
                v.z = -v.z;
            line.cacheStale = true;
        }
        bar->rebuildPending = true;
        bar->markOwnerDirty();
    }
    group->markRenderDataDirty();
}

}  // namespace zel
