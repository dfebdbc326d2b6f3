// The bottom layer of the plan geometry: classification of points against segments and
// polygons, segment pairs, ray casts and point-to-segment distances. Stateless and thread-safe.
//
// Result codes shared by the kernel: points 1 inside / 0 on the boundary / -1 outside; point to
// segment 1 left, 0 on, -1 right, -2 collinear beyond the ends, -3 degenerate segment; segment
// pairs 1 crossing / 0 touching / -1 apart. A tolerance is a nullable pointer: null = default.
#pragma once

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class SingleLine;
class MultiLine;

inline constexpr float kPointTolerance = 0.00004f;
inline constexpr float kSegmentPairTolerance = 0.0008f;
inline constexpr float kRayTolerance = 0.00001f;

struct SegmentIntersection2D {
    int kind = -1;  // 1 proper crossing, 0 touching at an end, -1 none
    VORN::Vector2 point;
};

struct RayHit2D {
    int kind = -1;  // 1 hit ahead, 0 collinear overlap, -1 none
    float t = -1;
};

struct RayRayHit2D {
    bool hit = false;
    float t = -1;
};

struct PointProjection2D {
    bool within = false;  // the foot of the perpendicular lies on the segment
    float distance = 0;
};

// -3 when A and B are closer than the tolerance; 0 at an end or on the segment; 1 left of A->B,
// -1 right; -2 on the line but beyond the ends.
int classifyPointToSegment2D(const VORN::Vector2& p, const VORN::Vector2& a, const VORN::Vector2& b,
                             const float* tolerance = nullptr);

// Where the segment crosses the axis-parallel line through P (axis k = 0 x, 1 y): 1 when the
// crossing lies above P on axis k, -1 below, 0 when the segment does not reach P's other
// coordinate (half-open range, so a ray through a vertex counts once).
int axisLineCrossing2D(const VORN::Vector2& p, const VORN::Vector2& a, const VORN::Vector2& b, int k,
                       const float* tolerance = nullptr, VORN::Vector2* crossing = nullptr);

// mode 1 reads the vertices as (x, z), any other mode as (x, y).
int pointInPolygon2D(const VORN::Vector2& p, const VORN::FastArray<VORN::Vector3>& polygon, int mode,
                     const float* tolerance = nullptr);
int classifyPointToPolygon2D(const VORN::Vector2& p, const VORN::FastArray<VORN::Vector2>& polygon,
                             const float* tolerance = nullptr);
// The chord polygon of the line in (x, z); arc values are ignored.
int pointInSingleLine2D(const VORN::Vector3& p, const SingleLine& line, const float* tolerance = nullptr);
// A line of four points whose chords run alternately along x and along z (up to a slope of
// 1/1000, as rounding leaves a rectangle turned into place), as the box its sides leave inside:
// each side lies on or outside the box's edge it faces. valid false for any other line.
struct AxisRectangleXZ {
    bool valid = false;
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    float magnitude = 0;  // the largest coordinate of the points, for the rounding margin
};
AxisRectangleXZ axisRectangleOf(const SingleLine& line);
// The same of a closed point list read as (x, z).
AxisRectangleXZ axisRectangleOf(const VORN::FastArray<VORN::Vector3>& points);
// Whether p (x, z) lies so far inside the box that pointInSingleLine2D of its line with the
// tolerance answers 1 (no side within reach of the tolerance or of rounding; coordinates below
// 256 only). False says nothing. So does pointInPolygon2D (mode 1) of the points with a
// tolerance of at least kPointTolerance (a smaller one is also its range tolerance, which may
// then lose a crossing to rounding).
bool deepInsideAxisRectangle(const VORN::Vector2& p, const AxisRectangleXZ& rectangle, const float* tolerance = nullptr);
// Even-odd over every line of the set (outer line and holes).
int pointInMultiLine2D(const VORN::Vector3& p, const MultiLine& lines);

int classifySegmentPair2D(const VORN::Vector2& p1, const VORN::Vector2& p2, const VORN::Vector2& q1,
                          const VORN::Vector2& q2, const float* tolerance = nullptr);
// 2 proper crossing, 1 an end on the other segment's line outside it, 0 an end on the other
// segment, -1 apart.
int classifySegmentPairStrict2D(const VORN::Vector2& p1, const VORN::Vector2& p2, const VORN::Vector2& q1,
                                const VORN::Vector2& q2);
SegmentIntersection2D segmentIntersection2D(const VORN::Vector2& p1, const VORN::Vector2& p2,
                                            const VORN::Vector2& q1, const VORN::Vector2& q2);
bool segmentsCollinear2D(const VORN::Vector2& a, const VORN::Vector2& b, const VORN::Vector2& c,
                         const VORN::Vector2& d, float distance);

// D must be unit length; t is then a distance along the ray.
RayHit2D rayHitSegment2D(const VORN::Vector2& origin, const VORN::Vector2& dir, const VORN::Vector2& p1,
                         const VORN::Vector2& p2, float tolerance);
RayRayHit2D rayHitRay2D(const VORN::Vector2& a, const VORN::Vector2& d, const VORN::Vector2& q,
                        const VORN::Vector2& e);
// The crossing of two rays: none for parallel directions (cross product below 4e-5); found when
// it lies at t >= 0 along the first ray and at or ahead of the second ray's origin.
inline RayRayHit2D rayRayIntersection2D(const VORN::Vector2& a, const VORN::Vector2& d, const VORN::Vector2& q,
                                        const VORN::Vector2& e)
{
    return rayHitRay2D(a, d, q, e);
}
// Appends the distance of every proper hit on the polygon's edges (read as (x, z)); edges are
// first lengthened by `extension` at both ends. True when something was appended.
bool castRayAgainstPolygonXZ(const VORN::Vector2& origin, const VORN::Vector2& dir,
                             const VORN::FastArray<VORN::Vector3>& polygon, VORN::FastArray<float>& hits,
                             float extension);

float pointSegmentDistance2D(const VORN::Vector2& p, const VORN::Vector2& a, const VORN::Vector2& b);
PointProjection2D pointSegmentProjection2D(const VORN::Vector2& p, const VORN::Vector2& a, const VORN::Vector2& b);
float pointLineDistance2D(const VORN::Vector2& p, const VORN::Vector2& a, const VORN::Vector2& b);

// (x, z) of a ground-plane point.
inline VORN::Vector2 planXZ(const VORN::Vector3& v) { return {v.x, v.z}; }

}  // namespace zel
