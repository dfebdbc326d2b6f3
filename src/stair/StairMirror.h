// Mirroring of flight meshes and bar groups across the plane z = 0 (flipped stairs).
#pragma once

namespace zel {

class MoveableMesh;
class RebarBatch;

// Negates z of every position and of the box and reverses every loop, so that the mirrored
// solid still faces outwards; normals and triangles are recomputed. A null mesh is ignored.
void mirrorMeshZ(MoveableMesh* mesh);
// Negates z of the group's position and of every live bar's offset and vertices; the bars are
// marked for rebuild and the group dirty. A null group is ignored.
void mirrorRebarBatchZ(RebarBatch* group);

}  // namespace zel
