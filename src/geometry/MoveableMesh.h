// The polygon mesh member solids are built in: planar polygons with holes over one position
// array, with triangles, per-polygon normals and an edge list derived on demand.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "geometry/PolygonData.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

namespace cgal {
struct SolidQuery;
}
class MultiLine;

// The plane of one polygon as the coplanar merge groups it: the polygon's index, its normal, the
// d of its first point (n.x + d = 0) and, for a finite d, the grouping's cell of |d| (1e-3 wide)
// with the nearer neighbouring cell.
struct PolygonPlane {
    int polygon = 0;
    VORN::Vector3 n;
    float d = 0;
    int64_t cell = 0, neighbour = 0;
};
// The plane of polygon k, its normal and triangles made first when it has no triangles; false
// (no plane) for a polygon without loops or with an empty outer loop.
bool planeOfPolygon(PolygonData& poly, const VORN::FastArray<VORN::Vector3>& positions, int k, PolygonPlane& plane);

class MoveableMesh {
public:
    using Positions = VORN::FastArray<VORN::Vector3>;

    MoveableMesh();
    MoveableMesh(const MoveableMesh&) = delete;
    MoveableMesh& operator=(const MoveableMesh&) = delete;
    virtual ~MoveableMesh();

    virtual const VORN::Aabb& getBounds() const { return bounds; }

    // Empties every array and nulls the box; the solid cache stays.
    void clear();
    // Copies the other mesh's contents into this mesh's own arrays (solid cache not copied).
    MoveableMesh& assign(const MoveableMesh& other);
    void computeBounds();
    void append(const MoveableMesh& other, const VORN::Matrix4* transform = nullptr);
    // Points every loop at the first earlier position within 1e-4 per coordinate; the duplicates
    // stay in the array, unreferenced.
    void weldVertices();
    // Moves referenced positions from the end into unreferenced slots and shrinks the array.
    void removeUnusedVertices();
    // Centroids, normals, triangulations and every derived array.
    void updatePolygonNormals();
    // Each loop edge once, as its smaller and larger index, ordered by the larger, then the
    // smaller. bySort orders them through std::sort (the first form, the same list).
    void buildEdgeList(bool bySort = false);
    // Polygons whose plane is perpendicular to `direction` (either way) at |distance| from point.
    std::vector<int> findPolygonsOnPlane(const VORN::Vector3& point, const VORN::Vector3& direction,
                                         float distance) const;
    // The first such polygon whose outer loop holds the point; -1 when none.
    int findPolygonContainingPoint(const VORN::Vector3& point, const VORN::Vector3& direction,
                                   float distance) const;

    // ---- coplanar merges (MeshMerge.cpp) ----
    // Union merge of the polygons from `first` to the end of the list; count (-1 = all) is kept
    // for callers and does not shorten the range. memberLists groups through groupCoplanar's
    // list per group (the first form, the same result to the bit) rather than one member array.
    // When every polygon of the range is alone in its plane the list stays as it is;
    // throughResult moves it through a new list all the same (the first form, the same result).
    void mergeCoplanarPolygons(uint32_t first, uint32_t count, bool memberLists = false, bool throughResult = false);
    // The same merge of the polygons from `first` on, given their planes: planeOfPolygon of each
    // of them in order, as they are now (the merge then does not read them for it again).
    void mergeCoplanarPolygons(uint32_t first, const std::vector<PolygonPlane>& planes);
    void mergeCoplanarByEdges();
    void mergeCoplanarByEdgesSplitOverlaps();

    // ---- solid operations (MeshSolids.cpp) ----
    void buildSolidQuery();
    void releaseSolidQuery();
    // -1 outside, 0 on the boundary, 1 inside; -1 without a solid cache.
    int classifyPoint(const VORN::Vector3& point) const;
    void orientPolygonsOutward();

    // ---- sweeps attached to faces (FaceSweeps.cpp); sections as in buildSweptMesh ----
    // The sweep's caps become holes of the faces at both path ends (new polygons where there is
    // no face). Derived arrays are left to updatePolygonNormals.
    bool attachSweepAsHoles(const std::map<int, MultiLine*>& sections, const MultiLine& path);
    // Cuts the sweep's start cap out of the face it starts on and adds the rest of the sweep.
    // False, with the mesh unchanged, when there is no such face, no sweep or the cut fails.
    bool sweepIntoFace(const std::map<int, MultiLine*>& sections, const MultiLine& path);
    // The same through a copy of the mesh, assigned back when the cut succeeded (the first
    // form; the same result to the bit).
    bool sweepIntoFaceThroughCopy(const std::map<int, MultiLine*>& sections, const MultiLine& path);

    VORN::Aabb bounds;
    const std::shared_ptr<Positions> positions;
    const std::shared_ptr<VORN::FastArray<int>> edges;
    const std::shared_ptr<Positions> polygonNormals;
    const std::shared_ptr<VORN::FastArray<int>> triangles;
    const std::shared_ptr<VORN::FastArray<int>> trianglePolygons;
    const std::shared_ptr<VORN::FastArray<PolygonData>> polygons;
    // Point-in-solid cache over the triangles as they were when it was built (CGAL inside).
    cgal::SolidQuery* solidQuery = nullptr;

private:
    void mergeByEdges(bool splitOverlaps);
    void mergeCoplanarWith(uint32_t first, const std::vector<PolygonPlane>* planes, bool memberLists,
                           bool throughResult);
};

// Polygons from `first` on that lie in one plane, as the merges group them: a polygon joins the
// earliest group whose first member's plane (normal n, n.x + d = 0) has |d| within 1e-4 of its
// own and a normal within the cosine c of its own, either way round (d then matching with its
// sign turned); else it starts a group. Groups come in the order of their first members,
// members in polygon order. Polygons without loops are left out; those without triangles get
// their normal and triangles first.
struct CoplanarGroup {
    VORN::Vector3 n;
    float d;
    std::vector<int> members;
};
std::vector<CoplanarGroup> groupCoplanar(VORN::FastArray<PolygonData>& polys, const VORN::FastArray<VORN::Vector3>& positions,
                                         size_t first, float c);
// The same groups with their members in one array, each group a run of it (no list per group).
struct CoplanarGroups {
    struct Group {
        VORN::Vector3 n;
        float d;
        uint32_t begin, count;  // the run of `members`
    };
    std::vector<Group> groups;
    std::vector<int> members;
};
void groupCoplanarFlat(VORN::FastArray<PolygonData>& polys, const VORN::FastArray<VORN::Vector3>& positions,
                       size_t first, float c, CoplanarGroups& out);

// Touch test of the union merge: two distinct contact points of one outline on the other.
bool polygonsTouch(const MoveableMesh& mesh, const PolygonData& a, const PolygonData& b);
bool pointOnOutline(const MoveableMesh& mesh, const PolygonData& polygon, const VORN::Vector3& point);

}  // namespace zel
