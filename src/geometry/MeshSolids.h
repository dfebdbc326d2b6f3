// Member meshes as closed solids: the CGAL polygon soup of a mesh and the intersection of two.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "geometry/cgal/MeshSolid.h"

namespace zel {

// What orientPolygonsOutward did with a polygon: no triangle of it could be judged, its loops
// were kept, or they were turned over (loops, triangles and normal).
namespace PolygonTurn {
enum : uint8_t { Undecided, Kept, Flipped };
}
// orientPolygonsOutward, with what became of each polygon in `outcome` (one entry per polygon)
// when given.
void orientPolygonsOutwardTelling(MoveableMesh& mesh, std::vector<uint8_t>* outcome);

// Turns the mesh outward, then gives every position as a soup point and every polygon as its
// loop (a single triangle loop) or its triangles.
cgal::Soup toSurfaceMeshSoup(MoveableMesh& mesh);

// The intersection as a new mesh, one single-loop polygon per output face, box set; normals and
// triangles are left to the caller. `ok` is false when the intersection could not be made: the
// mesh is then empty and the caller keeps its uncut body (a warning goes to the console). An
// empty mesh with ok set means the solids are disjoint.
struct MeshIntersection {
    std::shared_ptr<MoveableMesh> mesh;
    bool ok = false;
};

// Orients both meshes outward in place.
MeshIntersection intersectMeshes(MoveableMesh& a, MoveableMesh& b);
// A minus each tool in turn, in the same form: a tool that cannot be cut out is left out (its
// `cut` entry false) and the others still cut; `ok` false when none could be cut. A and the
// tools are turned outward in place.
MeshIntersection subtractMeshesInTurn(MoveableMesh& a, std::vector<MoveableMesh>& tools, std::vector<bool>& cut);

}  // namespace zel
