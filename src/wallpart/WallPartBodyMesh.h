// The concrete body of a wall part: its rectangle in the wall's elevation, less the wall's
// free-form openings, extruded across the thickness; layered for walls whose outer layer stands
// higher or that have free-form openings, and split into two skins for double-skin walls.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class MoveableMesh;
class MultiLine;
class subwall_base;

// The wall's smallest part size; parts not larger (less 0.0001) get an empty body.
inline constexpr float kMinWallPartSize = 0.005f;

// Rebuilds the part's body from origin o with size s when its render data are dirty (clearing the
// dirty byte); true when it rebuilt the mesh. An empty body for a part without a wall or too
// small a size.
bool buildBodyMesh(subwall_base& part, const VORN::Vector3& origin, const VORN::Vector3& size, bool singleLayer = false);

// The part's face in its own frame for the layer mask (16 inner, 32 outer; 0 the segment
// openings only): its rectangle (raised by the outer panel's height difference when asked) less
// the wall's openings of that layer, through the wall's polygon services.
std::vector<std::shared_ptr<MultiLine>> wallPartFaceRegion(const subwall_base& part, int layerMask, bool raiseTop);

// Closes the body where only one of the two layers exists: the symmetric difference of the two
// layers' regions as planar faces (with holes) at depth z, facing away from the concrete.
void addLayerStepFaces(MoveableMesh& mesh, const std::vector<std::shared_ptr<MultiLine>>& outer,
                       const std::vector<std::shared_ptr<MultiLine>>& inner, float z);

// Extrudes each region (outline with holes, in the part's frame) across z0..z1 with the cap flags
// (bit 0 the z0 end, bit 1 the z1 end), faces turned outwards; the first piece replaces the
// mesh's contents when `first` is set (which it then clears), the others are appended.
void extrudeRegionsAcross(MoveableMesh& body, bool& first, const std::vector<std::shared_ptr<MultiLine>>& regions,
                          float z0, float z1, int capFlags);

// A closed box from (x0, y0, z0) to (x1, y1, z1) with outward faces, appended to the mesh (or
// replacing its contents when `first` is set, which it then clears).
void appendBoxMesh(MoveableMesh& body, bool& first, const VORN::Vector3& low, const VORN::Vector3& high);

// Recomputes the polygon normals and triangles and turns every triangle to face its polygon's
// normal (the triangulator does not keep the loop's turning sense).
void finishBodyMesh(MoveableMesh& mesh);

}  // namespace zel
