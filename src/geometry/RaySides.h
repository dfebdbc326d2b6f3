// Quick forms of the plan ray casts of PlaneClassification.h for loops that cast one ray against
// many edges: the side of each point from the ray's line is worked out once, and edges that lie
// wholly beside the line are passed over. Each gives exactly the answers of the full test.
#pragma once

#include "geometry/PlaneClassification.h"

namespace zel {

// The side of p from the ray's line, worked out as rayHitSegment2D works it out for an end of
// its segment (positive to the right of dir).
inline float raySide2D(const VORN::Vector2& origin, const VORN::Vector2& dir, const VORN::Vector2& p)
{
    const VORN::Vector2 v = p - origin;
    return v.x * dir.y - v.y * dir.x;
}

// Whether a segment whose ends lie on the sides c1 and c2 (raySide2D) is one rayHitSegment2D
// answers with no hit at all (kind -1, t -1): both ends farther than the tolerance on one side.
inline bool sidesBesideRay2D(float c1, float c2, float tolerance)
{
    return (c1 > tolerance && c2 > tolerance) || (c1 < -tolerance && c2 < -tolerance);
}

// The hits castRayAgainstPolygonXZ appends without extension, in the same order, with the edges
// beside the ray's line passed over.
bool castRayAgainstPolygonXZSkippingBeside(const VORN::Vector2& origin, const VORN::Vector2& dir,
                                           const VORN::FastArray<VORN::Vector3>& polygon,
                                           VORN::FastArray<float>& hits);

// Makes v unit length as v.normalise() does and returns the same length; a vector whose squared
// length is exactly 1, which normalise leaves as it is, is left without the square root and the
// division.
inline float normaliseUnlessUnit(VORN::Vector2& v)
{
    if (v.x * v.x + v.y * v.y == 1.0f)
        return 1.0f;
    return v.normalise();
}

}  // namespace zel
