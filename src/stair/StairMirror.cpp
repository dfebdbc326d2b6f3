#include "stair/StairMirror.h"

#include <algorithm>

#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

void updateMeshNormals(MoveableMesh* mesh)
{
    if (!mesh)
        return;
    mesh->updatePolygonNormals();
    const MoveableMesh::Positions& p = *mesh->positions;
    bool changed = false;
    for (PolygonData& polygon : *mesh->polygons) {
        if (polygon.loops.empty() || polygon.loops[0].size() < 5)
            continue;
        VORN::Vector3 newell = VORN::Vector3::ZERO;
        const VORN::FastArray<int>& loop = polygon.loops[0];
        for (size_t i = 0; i < loop.size(); ++i) {
            const VORN::Vector3& a = p[size_t(loop[i])];
            const VORN::Vector3& b = p[size_t(loop[(i + 1) % loop.size()])];
            newell.x += (a.y - b.y) * (a.z + b.z);
            newell.y += (a.z - b.z) * (a.x + b.x);
            newell.z += (a.x - b.x) * (a.y + b.y);
        }
        if (newell.normalise() <= 1e-6f || newell.dotProduct(polygon.normal) > 0)
            continue;
        polygon.normal = newell;
        polygon.triangulate(p);
        changed = true;
    }
    if (!changed)
        return;
    mesh->polygonNormals->clear();
    mesh->triangles->clear();
    mesh->trianglePolygons->clear();
    for (size_t k = 0; k < mesh->polygons->size(); ++k) {
        const PolygonData& polygon = (*mesh->polygons)[k];
        mesh->polygonNormals->push_back(polygon.normal);
        mesh->triangles->append(polygon.triangles.begin(), polygon.triangles.end());
        for (size_t t = 0; t < polygon.triangles.size(); ++t)
            mesh->trianglePolygons->push_back(int(k));
    }
}

void reverseMeshLoops(MoveableMesh* mesh)
{
    if (!mesh)
        return;
    for (PolygonData& polygon : *mesh->polygons)
        for (VORN::FastArray<int>& loop : polygon.loops)
            if (loop.size() > 2) {
                // Reversed with the second index kept second: a polygon's normal is taken at
                // that corner, and it must stay the same corner, now facing the other way.
                std::reverse(loop.begin(), loop.end());
                std::rotate(loop.begin(), loop.end() - 3, loop.end());
            }
    updateMeshNormals(mesh);
}

void mirrorMeshZ(MoveableMesh* mesh)
{
    if (!mesh)
        return;
    for (VORN::Vector3& v : *mesh->positions)
        v.z = -v.z;
    mesh->computeBounds();
    // A mirror turns the solid inside out unless its faces are turned over with it.
    reverseMeshLoops(mesh);
}

void mirrorRebarBatchZ(RebarBatch* group)
{
    if (!group)
        return;
    VORN::Vector3 p = group->getPosition();
    p.z = -p.z;
    group->setPositionPlain(p);
    for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(true)) {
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
