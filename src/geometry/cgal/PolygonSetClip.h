// A polygon set over the exact kernel driven by joins, subtractions and intersections, for
// outline edits that clip the result of joins and cuts to another outline.
#pragma once

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

enum class ClipOp : int { Join = 0, Subtract = 1, Intersect = 2 };

struct ClipStep {
    ClipOp op = ClipOp::Join;
    RingD ring;  // either way round
};

// The ring a step puts into the set: its points without repeats (nor a last one repeating the
// first), counter-clockwise. False, with out unchanged, for a ring that crosses itself, has no
// area or has a point that is not finite.
bool clipRingOf(const RingD& ring, RingD& out);

// Runs the steps in order into an empty set and appends the set's polygons with holes to `out`
// in the set's order. A step whose ring crosses itself, has no area or has a point that is not
// finite (a ring read from a damaged record) leaves the set unchanged
// (an intersection with such a ring too); a step that makes the set throw is undone. Returns the
// number of steps left out that way. With `applied`, one entry per step: 1 when the step took
// part in the final set, 0 when it was left out.
int runClipSteps(const std::vector<ClipStep>& steps, std::vector<PolygonWithHolesD>& out,
                 std::vector<uint8_t>* applied = nullptr);

enum class SetCombine : int { Difference = 0, SymmetricDifference = 1 };

// Joins the polygons with holes of A into one set and those of B into another, then forms A - B
// or their symmetric difference and appends its polygons with holes to `out` in the set's order.
// Rings may run either way round; a polygon whose boundary or one of whose holes crosses itself
// or has no area is left out and counted in `skipped` when given. Failed, with nothing
// appended, when the set throws.
Status combinePolygonSets(const std::vector<PolygonWithHolesD>& a, const std::vector<PolygonWithHolesD>& b,
                          SetCombine op, std::vector<PolygonWithHolesD>& out, int* skipped = nullptr);

// Runs the steps as runClipSteps does, then intersects the resulting set with each of the
// windows in turn: `out` gets one list of polygons with holes per window (empty when nothing is
// left there or the window has no area). Returns the number of steps and windows left out.
int clipStepsToWindows(const std::vector<ClipStep>& steps, const std::vector<RingD>& windows,
                       std::vector<std::vector<PolygonWithHolesD>>& out);

}  // namespace zel::cgal
