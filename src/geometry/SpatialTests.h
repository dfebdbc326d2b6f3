// Spatial tests for picking, selection boxes, bar clashes and sections: closest approach of bar
// axes and pick rays, ray/box and segment/triangle hits, frustum-plane tests that leave the far
// plane out, and the cut of a triangle by a plane. Single precision, stateless.
#pragma once

#include "vorn/core/Aabb.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Vector3.h"

namespace zel {

struct ClearanceResult {
    bool hit = false;
    float distance = 0;
};

struct RayNearResult {
    bool hit = false;
    float value = -1;  // distance from the segment plus the ray parameter
};

struct RayNearPointResult {
    bool hit = false;
    VORN::Vector3 point = VORN::Vector3::ZERO;
};

struct RayNearMeasure {
    float separation = -1;
    float along = -1;  // distance of the closest point from S1 along the segment
    float t = -1;      // ray parameter
    bool hit = false;
};

struct PointRayDistance {
    float distance = 0;
    float along = 0;
};

struct SegmentTriangleHit {
    bool hit = false;
    float t = 0;
};

struct FrustumResult {
    bool intersects = false;
    bool inside = false;
};

// Do two bars of radii r1, r2 along P1-P2 and Q1-Q2 touch? The contact point divides the closest
// points in the ratio r1 : r2.
ClearanceResult segmentClearance3D(const VORN::Vector3& p1, const VORN::Vector3& p2, const VORN::Vector3& q1,
                                   const VORN::Vector3& q2, float r1, float r2, VORN::Vector3* contact = nullptr);
// Does the pick ray pass within x of the segment (its ends extended by x)? The ray parameter
// may be negative.
RayNearResult rayNearSegment3D(const VORN::Ray& ray, float x, const VORN::Vector3& s1, const VORN::Vector3& s2,
                               float* separation = nullptr, VORN::Vector3* rayPoint = nullptr,
                               VORN::Vector3* segPoint = nullptr);
RayNearPointResult rayNearSegmentPoint3D(const VORN::Ray& ray, float x, const VORN::Vector3& s1,
                                         const VORN::Vector3& s2);
RayNearMeasure rayNearSegmentMeasure3D(const VORN::Ray& ray, float x, const VORN::Vector3& s1,
                                       const VORN::Vector3& s2, bool limit);
PointRayDistance pointRayDistance3D(const VORN::Ray& ray, const VORN::Vector3& p);
// Slab test; near is 0 when the origin lies inside the box.
bool rayHitAabb(const VORN::Ray& ray, const VORN::Aabb& box, float* nearDistance, float* farDistance);
SegmentTriangleHit segmentHitTriangle3D(const VORN::Vector3& s, const VORN::Vector3& e, const VORN::Vector3& a,
                                        const VORN::Vector3& b, const VORN::Vector3& c,
                                        VORN::Vector3* point = nullptr);

// Frustum planes in the order near, far, left, right, top, bottom; the far plane is skipped.
FrustumResult sphereOfAabbInPlanes(const VORN::Plane planes[6], const VORN::Aabb& box);
FrustumResult aabbInPlanes(const VORN::Plane planes[6], const VORN::Aabb& box);
// mode 0: every corner inside; mode 1: some part inside.
bool triangleInPlanes(const VORN::Plane planes[6], int mode, const VORN::Vector3& a, const VORN::Vector3& b,
                      const VORN::Vector3& c);
bool clipSegmentToPlanes(const VORN::Plane planes[6], int mode, const VORN::Vector3& p, const VORN::Vector3& q,
                         VORN::Vector3* point = nullptr);
// Appends the segment(s) where the plane cuts the triangle; true when points were appended.
bool sectionTriangleByPlane(const VORN::Plane& plane, const VORN::Vector3& a, const VORN::Vector3& b,
                            const VORN::Vector3& c, VORN::FastArray<VORN::Vector3>& points);

}  // namespace zel
