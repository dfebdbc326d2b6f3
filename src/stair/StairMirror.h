// Mirroring of flight meshes and bar groups across the plane z = 0 (flipped stairs).
#pragma once

namespace zel {

class MoveableMesh;
class RebarBatch;

// Recomputes normals and triangles; a concave polygon whose first corner is reflex takes the
// normal of its whole loop (Newell's), so its triangles face the way its loop runs.
void updateMeshNormals(MoveableMesh* mesh);
// updateMeshNormals, orientPolygonsOutward, then the normals and triangles of the polygons the
// orientation turned over made anew as updateMeshNormals makes them; every other polygon keeps
// those of the first pass (a second pass would make the same). secondPassOverAll runs
// updateMeshNormals over the whole mesh again instead (the first form, the same mesh to the
// bit). A null mesh is ignored.
void orientMeshOutward(MoveableMesh* mesh, bool secondPassOverAll = false);
// updateMeshNormals for a mesh made from `settled` (a mesh as updateMeshNormals leaves it) by
// appending positions and polygons and by changing polygons: a polygon the same as settled's
// at its index (loops, triangles, normal, centroid) keeps what it has, as updateMeshNormals
// would make it the same; the others and every derived array are made anew. Without settled's
// positions at the start of the mesh's, the whole mesh is done. wholeMesh runs updateMeshNormals
// instead (the first form, the same mesh to the bit). A null mesh is ignored.
void updateMeshNormalsAfter(MoveableMesh* mesh, const MoveableMesh& settled, bool wholeMesh = false);
// Turns every polygon of the mesh over; derived arrays are recomputed. A null mesh is ignored.
void reverseMeshLoops(MoveableMesh* mesh);
// Negates z of every position and of the box and reverses every loop, so that the mirrored
// solid still faces outwards; normals and triangles are recomputed. A null mesh is ignored.
void mirrorMeshZ(MoveableMesh* mesh);
// Negates z of the group's position and of every live bar's offset and vertices; the bars are
// marked for rebuild and the group dirty. A null group is ignored.
void mirrorRebarBatchZ(RebarBatch* group);

}  // namespace zel
