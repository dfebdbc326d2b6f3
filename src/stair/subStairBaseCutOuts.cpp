// Edge holes cut out of a stair part's solid: a vertical box over each rectangle, subtracted.
#include <algorithm>

#include "geometry/MeshSolids.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "stair/StairMirror.h"
#include "stair/subStairBase.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

void subStairBase::cutOutBox(const EdgeHole& r, MoveableMesh& boxes) const
{
    if (!profile || profile->lines.empty() || profile->lines[0].vertices.size() < 3)
        return;
    const auto& v = profile->lines[0].vertices;
    // The height from the profile: every edge reports its ray distance (-1 on a miss).
    float lowest = 5, highest = 0;
    for (float x : {r.minX, r.maxX})
        for (size_t i = 0; i < v.size(); ++i) {
            const auto& a = v[(i + v.size() - 1) % v.size()];
            const auto& b = v[i];
            const RayHit2D hit = rayHitSegment2D(Vector2(x, -1), Vector2(0, 1), Vector2(a.x, a.y), Vector2(b.x, b.y),
                                                 kRayTolerance);
            lowest = std::min(lowest, hit.t);
            highest = std::max(highest, hit.t);
        }
    const float y0 = lowest - 0.01f, y1 = highest + 0.01f;
    const int base = int(boxes.positions->size());
    const Vector3 corners[8] = {{r.minX, y0, r.minZ}, {r.maxX, y0, r.minZ}, {r.maxX, y0, r.maxZ}, {r.minX, y0, r.maxZ},
                                {r.minX, y1, r.minZ}, {r.maxX, y1, r.minZ}, {r.maxX, y1, r.maxZ}, {r.minX, y1, r.maxZ}};
    for (const Vector3& c : corners)
        boxes.positions->push_back(c);
    const int faces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        PolygonData polygon;
        polygon.loops.push_back(VORN::FastArray<int>{base + f[0], base + f[1], base + f[2], base + f[3]});
        boxes.polygons->push_back(std::move(polygon));
    }
    boxes.computeBounds();
    boxes.updatePolygonNormals();
}

bool subStairBase::cutOutRectangles(MoveableMesh& mesh, const std::vector<EdgeHole>& rectangles) const
{
    if (rectangles.empty() || !profile || profile->lines.empty() || profile->lines[0].vertices.size() < 3 ||
        mesh.positions->empty())
        return true;
    // The solid difference needs one position per corner: pieces swept onto faces bring their own.
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    mesh.updatePolygonNormals();
    // One box per rectangle, cut out in turn with the part kept a kernel mesh between the cuts;
    // a box the kernel cannot cut leaves only its own hole out.
    std::vector<MoveableMesh> boxes(rectangles.size());
    for (size_t i = 0; i < rectangles.size(); ++i)
        cutOutBox(rectangles[i], boxes[i]);
    std::vector<bool> done;
    const MeshIntersection result = subtractMeshesInTurn(mesh, boxes, done);
    if (!result.ok || result.mesh->positions->empty())
        return false;
    mesh.assign(*result.mesh);
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    mesh.computeBounds();
    updateMeshNormals(&mesh);
    return true;
}

}  // namespace zel
