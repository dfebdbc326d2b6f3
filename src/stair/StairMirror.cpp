#include "stair/StairMirror.h"

#include <algorithm>
#include <cstring>

#include "geometry/MeshSolids.h"
#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

// A concave polygon whose first corner is reflex takes the normal of its outer loop (Newell's)
// and its triangles anew; true when it did.
bool takeNewellNormal(PolygonData& polygon, const MoveableMesh::Positions& p)
{
    if (polygon.loops.empty() || polygon.loops[0].size() < 5)
        return false;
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
        return false;
    polygon.normal = newell;
    polygon.triangulate(p);
    return true;
}

// The mesh's normal and triangle arrays made again from its polygons.
void collectPolygonArrays(MoveableMesh& mesh)
{
    mesh.polygonNormals->clear();
    mesh.triangles->clear();
    mesh.trianglePolygons->clear();
    for (size_t k = 0; k < mesh.polygons->size(); ++k) {
        const PolygonData& polygon = (*mesh.polygons)[k];
        mesh.polygonNormals->push_back(polygon.normal);
        mesh.triangles->append(polygon.triangles.begin(), polygon.triangles.end());
        for (size_t t = 0; t < polygon.triangles.size(); ++t)
            mesh.trianglePolygons->push_back(int(k));
    }
}

}  // namespace

void updateMeshNormals(MoveableMesh* mesh)
{
    if (!mesh)
        return;
    mesh->updatePolygonNormals();
    const MoveableMesh::Positions& p = *mesh->positions;
    bool changed = false;
    for (PolygonData& polygon : *mesh->polygons)
        changed = takeNewellNormal(polygon, p) || changed;
    if (changed)
        collectPolygonArrays(*mesh);
}

void orientMeshOutward(MoveableMesh* mesh, bool secondPassOverAll)
{
    if (!mesh)
        return;
    updateMeshNormals(mesh);
    if (secondPassOverAll) {
        mesh->orientPolygonsOutward();
        updateMeshNormals(mesh);
        return;
    }
    // A second pass makes every polygon's normal and triangles from its loops and the positions
    // alone (the normal of a polygon of fewer than three outer points excepted, which it keeps):
    // a polygon the orientation left alone, or kept with only its normal set from a triangle,
    // would come out of it as the first pass left it. The edges do not change either: turning a
    // loop over keeps its edges.
    VORN::FastArray<PolygonData>& polygons = *mesh->polygons;
    std::vector<VORN::Vector3> first;
    first.reserve(polygons.size());
    for (const PolygonData& polygon : polygons)
        first.push_back(polygon.normal);
    std::vector<uint8_t> outcome;
    orientPolygonsOutwardTelling(*mesh, &outcome);
    const MoveableMesh::Positions& p = *mesh->positions;
    bool touched = false;
    for (size_t k = 0; k < polygons.size(); ++k) {
        PolygonData& polygon = polygons[k];
        if (outcome[k] == PolygonTurn::Undecided)
            continue;
        touched = true;
        if (outcome[k] == PolygonTurn::Kept && !polygon.loops.empty() && polygon.loops[0].size() >= 3) {
            polygon.normal = first[k];
            continue;
        }
        polygon.updateCentroidAndNormal(p);
        polygon.triangulate(p);
        takeNewellNormal(polygon, p);
    }
    if (touched)
        collectPolygonArrays(*mesh);
}

namespace {

bool sameBits(const VORN::Vector3& a, const VORN::Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool samePolygon(const PolygonData& a, const PolygonData& b)
{
    if (a.loops.size() != b.loops.size() || !sameBits(a.normal, b.normal) || !sameBits(a.centroid, b.centroid) ||
        !std::equal(a.triangles.begin(), a.triangles.end(), b.triangles.begin(), b.triangles.end()))
        return false;
    for (size_t l = 0; l < a.loops.size(); ++l)
        if (!std::equal(a.loops[l].begin(), a.loops[l].end(), b.loops[l].begin(), b.loops[l].end()))
            return false;
    return true;
}

}  // namespace

void updateMeshNormalsAfter(MoveableMesh* mesh, const MoveableMesh& settled, bool wholeMesh)
{
    if (!mesh)
        return;
    const MoveableMesh::Positions& p = *mesh->positions;
    const MoveableMesh::Positions& q = *settled.positions;
    if (wholeMesh || p.size() < q.size() || (!q.empty() && std::memcmp(p.data(), q.data(), q.size() * sizeof(q[0])) != 0)) {
        updateMeshNormals(mesh);
        return;
    }
    // Every polygon's normal and triangles come from its loops and the positions alone (the
    // normal of a polygon of fewer than three outer points excepted, which it keeps), so one
    // that updateMeshNormals already made comes out of it the same.
    VORN::FastArray<PolygonData>& polygons = *mesh->polygons;
    const VORN::FastArray<PolygonData>& before = *settled.polygons;
    for (size_t k = 0; k < polygons.size(); ++k) {
        PolygonData& polygon = polygons[k];
        if (k < before.size() && samePolygon(polygon, before[k]))
            continue;
        polygon.updateCentroidAndNormal(p);
        polygon.triangulate(p);
        takeNewellNormal(polygon, p);
    }
    collectPolygonArrays(*mesh);
    mesh->buildEdgeList();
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
        for (SingleLine& line : bar->editShape().lines) {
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
