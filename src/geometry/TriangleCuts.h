// Meeting points of segments, lines and planes with triangles and frames in 3D: the ray test and
// plane cut of hidden-line work, and the line-with-segment meeting of section geometry.
#pragma once

#include <vector>

#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

namespace zel {

// Two-sided ray from a towards b against the triangle t0 t1 t2: true when the ray meets it at a
// distance t (along the unit direction) of at most |b - a|; hit = a + t * unit(b - a).
bool intersectSegmentTriangle(const VORN::Vector3& a, const VORN::Vector3& b, const VORN::Vector3& t0,
                              const VORN::Vector3& t1, const VORN::Vector3& t2, float& t, VORN::Vector3& hit);

// Appends to `points` the segment where the triangle meets the plane (vertex distances compared
// with 0 within 1.1920929e-7): the crossing of a straddling triangle, the edge of a triangle with
// exactly two corners in the plane, and for a triangle in the plane its edges t0-t1 and t1-t2.
// True when something was appended.
bool cutTriangleWithPlane(const VORN::Plane& plane, const VORN::Vector3& t0, const VORN::Vector3& t1,
                          const VORN::Vector3& t2, std::vector<VORN::Vector3>& points);

// Where the line (point, direction) meets the segment a-b within the tolerance (closest points
// of the two lines no farther apart than it, the meeting point within the segment): true and
// the point on the segment.
bool intersectLineWithFrame3D(const VORN::Vector3& linePoint, const VORN::Vector3& lineDirection, float tolerance,
                              const VORN::Vector3& a, const VORN::Vector3& b, VORN::Vector3& out);

}  // namespace zel
