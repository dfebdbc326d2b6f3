// Cuts one reference category of a newly imported drawing (holes cutting bars, holes keeping
// bars, cable boxes, water stops) into a floor's slab panels: the category's line work becomes
// opening results on every slab region; each result inside a panel becomes a cut-out line of the
// panel's outline shape, each reaching over a panel edge is cut out of the panel outline as a
// notch, and the others are hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "geometry/cgal/PolygonSetClip.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class FloorLayer;
class Plate;
class SingleLine;
class subPlate;

struct PanelCutContext {
    FloorLayer& floor;
    std::set<subPlate*>& changedPanels;  // every panel touched joins it
    float& tolerance;                    // point-on-segment tolerance (0.005)
    bool includeEdgeHole = false;        // results at a panel edge become notches
    bool includeInsideHole = false;      // holes inside a panel become cut-out lines

    // kind: 5 hole cutting bars, 6 hole keeping bars, 7 cable box, 13 water stop; lineType the
    // panel line kind (1, 2, 3, 4 in the same order).
    void cutCategory(const std::vector<std::shared_ptr<BaseObject>>& items, int32_t kind, int32_t lineType);
};

// ---- Shared by the cut-outs and the reassignment ------------------------------------------------
// The region's distances from its slab settings in force: the edge clearance (0 .. 0.0505) and
// the notch offset (0.0095 .. 0.0505 for slab type 0).
struct RegionCutDistances {
    float edgeClearance = 0;
    float notchOffset = 0;
};
RegionCutDistances regionCutDistances(const Plate& region);
// Inverse of the panel's world matrix (its region's placement and its own).
VORN::Matrix4 panelInverseWorld(const subPlate& panel);
// The points mapped by m, dropped onto the plan (y = 0).
VORN::FastArray<VORN::Vector3> mapPointsOntoPlan(const VORN::Matrix4& m, const VORN::FastArray<VORN::Vector3>& points);
// Runs the clip steps (rings in x, z) and gives the outer ring of the first piece as plan points
// without collinear points; false, with points untouched, when nothing is left.
bool clipToFirstOutline(const std::vector<cgal::ClipStep>& steps, VORN::FastArray<VORN::Vector3>& points);
// Edge attributes of a notch edge cut by a result of that kind.
void notchEdgeAttributes(int32_t kind, float notchOffset, float& edgeOffset, int32_t& edgeFlags);
// Replaces the outline's vertices by the new points (arc value 0). Each new vertex p, with its
// predecessor q, takes the edge offset and flags of the last old edge (start a, end b) that
// match(p, q, a, b) accepts; without one, fallback(p, vertex) may set them.
template <class Match, class Fallback>
void replaceOutlineVertices(SingleLine& outline, const VORN::FastArray<VORN::Vector3>& points, Match&& match,
                            Fallback&& fallback);

}  // namespace zel

#include "floor/PanelCutContextImpl.h"
