// The concrete body of a wall part: its rectangle in the wall's elevation, less the wall's
// free-form openings, extruded across the thickness; layered for walls whose outer layer stands
// higher or that have free-form openings, and split into two skins for double-skin walls.
#pragma once

#include <memory>
#include <utility>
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

// Sweeps the closed profile (in the x-y plane, further lines holes) straight along z from z0 to
// z1 at the point, with the caps asked for (1 start, 2 end, 3 both), every face turned outwards;
// the first piece replaces the body (first is then cleared), later pieces are appended.
void addBodyPrism(MoveableMesh& body, bool& first, const std::shared_ptr<MultiLine>& profile, const VORN::Vector3& at,
                  float z0, float z1, int capMode);

// Splits every edge lying in the plane z = depth at the positions of that plane lying on it, so
// that faces ending part-way along another face's edge share its vertices.
void splitBodyEdgesAtDepth(MoveableMesh& mesh, float depth);

// The wall's depth lines across a thickness t (outer layer first), as the part bodies use them.
std::vector<std::pair<float, float>> wallThicknessLayers(const subwall_base& part, float t);

// A closed box from (x0, y0, z0) to (x1, y1, z1) with outward faces, appended to the mesh (or
// replacing its contents when `first` is set, which it then clears).
void appendBoxMesh(MoveableMesh& body, bool& first, const VORN::Vector3& low, const VORN::Vector3& high);

// Recomputes the polygon normals (the area normal of the outer loop, whatever corner it starts
// at) and triangles, and turns every triangle to face its polygon's normal (the triangulator
// does not keep the loop's turning sense).
void finishBodyMesh(MoveableMesh& mesh);

}  // namespace zel
