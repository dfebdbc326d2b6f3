/*
 * Answers geometric queries by solving for line parameters or signed plane distances and comparing
 * them with a radius, a length or zero. The ray-to-segment tests share one scheme: the cross
 * product of both directions gives the common perpendicular, from which the parameter on each line
 * follows, and near-parallel pairs take a branch of their own. The frustum tests build on each
 * other: a box is tried as a sphere, then by corners, then by faces, whose edges are clipped plane
 * by plane. A negative plane distance means outside, and ray directions are taken as unit vectors
 * wherever a parameter serves as a length.
 */
#include "geometry/SpatialTests.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Math.h"

namespace zel {

using VORN::Aabb;
using VORN::Math;
using VORN::Plane;
using VORN::Ray;
using VORN::Vector3;

namespace {

constexpr float kFloatEpsilon = 1.1920929e-7f;

// The planes the frustum tests use: all but the second (far).
constexpr int kTestedPlanes[5] = {0, 2, 3, 4, 5};

}  // namespace

// Reduces both axes to unit directions with their lengths, then finds the closest pair of points,
// by overlap of projections when nearly parallel and by clamped line parameters otherwise.
// distance is set only on a hit, and it runs between the axes, not the surfaces.
ClearanceResult segmentClearance3D(const Vector3& p1, const Vector3& p2, const Vector3& q1, const Vector3& q2,
                                   float r1, float r2, Vector3* contact)
{
    ClearanceResult r;
    Vector3 u1 = p2 - p1;
    Vector3 u2 = q2 - q1;
    const float len1 = u1.normalise();
    const float len2 = u2.normalise();
    const Vector3 w = q1 - p1;
    const float s = u1.crossProduct(u2).length();
    // With both radii 0 this is 0 / 0, but every limit below is then negative, so no hit is found
    // and k is not used.
    const float k = r1 / (r1 + r2);
    if (double(s) < 0.0104718) {
        struct Tagged {
            float value;
            int tag;
        };
        // Both segments as intervals on Q's axis, measured from q1: tag 0 marks P's ends, tag 1
        // Q's ends, widened a little so that bars meeting end to end still overlap.
        Tagged v[4] = {{(p1 - q1).dotProduct(u2), 0},
                       {(p2 - q1).dotProduct(u2), 0},
                       {-0.00001f, 1},
                       {len2 + 0.00001f, 1}};
        std::sort(v, v + 4, [](const Tagged& a, const Tagged& b) { return a.value < b.value; });
        // Two ends of the same segment in front mean that it finishes before the other begins.
        // Otherwise the middle two values bound the overlap: with Q at 0 to 10 and P at 4 to 14
        // they are 4 and 10, and h is about 7.
        if (v[0].tag == v[1].tag) return r;
        const double h = (double(v[1].value) + double(v[2].value)) / 2;
        // h lies within P's interval and p1 is one end of it, so the absolute difference is the
        // way to go from p1 whichever way P runs. In the example above, that is 3.
        const Vector3 x1 = p1 + u1 * float(std::fabs(double((p1 - q1).dotProduct(u2)) - h));
        const Vector3 x2 = q1 + u2 * float(h);
        const float dist = (x1 - x2).length();
        if (dist <= r1 + r2 - 0.00001f) {
            r.hit = true;
            r.distance = dist;
            if (contact) *contact = x1 + (x2 - x1) * k;
        }
        return r;
    }
    // Closest points of the segments, not of the lines: the lines' parameter on P is clamped,
    // the one on Q is taken for that point and clamped, and P's again for a clamped Q. Clamping
    // both line parameters on their own misses end-to-end and T-shaped approaches.
    const Vector3 n = u1.crossProduct(u2);
    // From here t1 and t2 are lengths along the unit directions. b * t1 - f is the projection of
    // P's point at t1 onto Q's axis, measured from q1.
    const float b = u1.dotProduct(u2);
    const float f = w.dotProduct(u2);
    // n is not a unit vector; its squared length is s * s, hence the divisor. The parallel branch
    // has already taken the small values of s.
    float t1 = std::clamp(w.crossProduct(u2).dotProduct(n) / (s * s), 0.0f, len1);
    float t2 = b * t1 - f;
    if (t2 < 0) {
        t2 = 0;
        t1 = std::clamp(w.dotProduct(u1), 0.0f, len1);
    } else if (t2 > len2) {
        t2 = len2;
        t1 = std::clamp(b * len2 + w.dotProduct(u1), 0.0f, len1);
    }
    const bool in1 = t1 > 0 && t1 < len1;
    const bool in2 = t2 > 0 && t2 < len2;
    // At a clamped end the given point itself is used, which avoids the rounding of start plus
    // direction times length.
    const Vector3 x1 = in1 ? p1 + u1 * t1 : (t1 <= 0 ? p1 : p2);
    const Vector3 x2 = in2 ? q1 + u2 * t2 : (t2 <= 0 ? q1 : q2);
    const float dist = (x2 - x1).length();
    // The sum of the radii applies when both closest points are interior or both are ends. If only
    // one is an end, the radius of the bar that ends there counts alone.
    float limit = r1 + r2 - 0.00001f;
    if (!in1 && in2) limit = r1 - 0.00001f;
    else if (!in2 && in1) limit = r2 - 0.00001f;
    if (dist <= limit) {
        r.hit = true;
        r.distance = dist;
        if (contact) *contact = x1 + (x2 - x1) * k;
    }
    return r;
}

// On skew lines value is the gap plus the ray parameter, so of two segments at equal depth the one
// passed more closely gets the lower value. The optional outputs are also written for a pair that
// is too far apart, but not when the end test fails or a parallel pair misses; callers must go by
// hit.
RayNearResult rayNearSegment3D(const Ray& ray, float x, const Vector3& s1, const Vector3& s2, float* separation,
                               Vector3* rayPoint, Vector3* segPoint)
{
    RayNearResult r;
    const Vector3& o = ray.getOrigin();
    const Vector3& u = ray.getDirection();
    const Vector3 a = s2 - s1;
    const Vector3 b = s1 - o;
    const Vector3 n = u.crossProduct(a);
    const float e = n.squaredLength();
    if (Math::RealEqual(e, 0, kFloatEpsilon)) {
        // With a unit direction, the length of this cross product is the distance of s1 from the
        // ray's line, and in the parallel case it holds for the whole segment.
        const float l = u.crossProduct(b).length();
        if (x >= l) {
            const float pa = u.dotProduct(b);
            const float pb = u.dotProduct(s2 - o);
            r.hit = true;
            // Parallel lines have no single closest pair, so the segment end that comes first
            // along the ray is taken, and value is its ray parameter.
            r.value = std::min(pa, pb);
            if (separation) *separation = l;
            if (rayPoint) *rayPoint = o + u * r.value;
            if (segPoint) *segPoint = pa < pb ? s1 : s2;
        }
        return r;
    }
    const float t = b.crossProduct(a).dotProduct(n) / e;
    const float v = b.crossProduct(u).dotProduct(n) / e;
    // v runs from 0 at s1 to 1 at s2, so x is turned into a fraction of the length. With x = 2 and
    // a length of 10, v may lie between -0.2 and 1.2.
    const float reach = x / a.length();
    if (!(reach >= v - 1 && reach >= -v)) return r;
    const Vector3 pr = o + u * t;
    const Vector3 ps = s1 + a * v;
    const float dist = (pr - ps).length();
    if (x >= dist) {
        r.hit = true;
        r.value = dist + t;
    }
    if (separation) *separation = dist;
    if (rayPoint) *rayPoint = pr;
    if (segPoint) *segPoint = ps;
    return r;
}

// Same solution as rayNearSegment3D, but yields the point on the ray, not the one on the segment.
RayNearPointResult rayNearSegmentPoint3D(const Ray& ray, float x, const Vector3& s1, const Vector3& s2)
{
    RayNearPointResult r;
    const Vector3& o = ray.getOrigin();
    const Vector3& u = ray.getDirection();
    const Vector3 a = s2 - s1;
    const Vector3 b = s1 - o;
    const Vector3 n = u.crossProduct(a);
    const float e = n.squaredLength();
    // A parallel segment counts as a miss here, since no one point of the ray is closest to it.
    if (Math::RealEqual(e, 0, kFloatEpsilon)) return r;
    const float t = b.crossProduct(a).dotProduct(n) / e;
    const float v = b.crossProduct(u).dotProduct(n) / e;
    const float reach = x / a.length();
    if (!(reach >= v - 1 && reach >= -v)) return r;
    const Vector3 pr = o + u * t;
    if (x >= (pr - (s1 + a * v)).length()) {
        r.hit = true;
        r.point = pr;
    }
    return r;
}

// With limit false the end test is dropped and the segment stands for its whole line, so along may
// be negative or exceed the length. As along and t can be negative on a hit too, only hit tells a
// miss from a result.
RayNearMeasure rayNearSegmentMeasure3D(const Ray& ray, float x, const Vector3& s1, const Vector3& s2, bool limit)
{
    RayNearMeasure r;
    const Vector3& o = ray.getOrigin();
    const Vector3& u = ray.getDirection();
    const Vector3 a = s2 - s1;
    const Vector3 b = s1 - o;
    const Vector3 n = u.crossProduct(a);
    const float e = n.squaredLength();
    if (Math::RealEqual(e, 0, kFloatEpsilon)) {
        const float d = u.crossProduct(b).length();
        // Parallel case: limit is not consulted, along is given as 0 and t is that of the nearer
        // end along the ray.
        if (x >= d) r = {d, 0, std::min(u.dotProduct(b), u.dotProduct(s2 - o)), true};
        return r;
    }
    const float h = b.crossProduct(a).dotProduct(n) / e;
    const float m = b.crossProduct(u).dotProduct(n) / e;
    const float alen = a.length();
    const float reach = x / alen;
    if (!limit || (reach >= m - 1 && reach >= -m)) {
        const Vector3 pr = o + u * h;
        const Vector3 ps = s1 + a * m;
        const float w = (pr - ps).length();
        if (x >= w) r = {w, alen * m, h, true};
    }
    return r;
}

PointRayDistance pointRayDistance3D(const Ray& ray, const Vector3& p)
{
    const Vector3& o = ray.getOrigin();
    const Vector3& u = ray.getDirection();
    const float d = u.dotProduct(p - o);
    // Behind the origin the distance is taken to the origin itself, while along keeps its negative
    // value. For a ray from 0 along +X and the point (-3, 4, 0), that gives 5 and -3.
    const float dist = d > 0 ? (p - (o + u * d)).length() : (p - o).length();
    return {dist, d};
}

// Intersects the parameter ranges in which the ray is between each pair of box planes, and hits if
// a common range at or after 0 is left. Both outputs are -1 on a miss, and either pointer may be
// null.
bool rayHitAabb(const Ray& ray, const Aabb& box, float* nearDistance, float* farDistance)
{
    float nearT = -1;
    float farT = -1;
    auto finish = [&](bool hit) {
        if (nearDistance) *nearDistance = nearT;
        if (farDistance) *farDistance = farT;
        return hit;
    };
    if (box.isNull()) return finish(false);
    if (box.isInfinite()) {
        nearT = 0;
        farT = Math::POS_INFINITY;
        return finish(true);
    }
    const Vector3 mn = box.getMinimum();
    const Vector3 mx = box.getMaximum();
    const Vector3& o = ray.getOrigin();
    const Vector3& u = ray.getDirection();
    const Vector3 au(std::fabs(u.x), std::fabs(u.y), std::fabs(u.z));
    // Sorts the axes by falling size of the direction's component: p and q rank X and Z, then Y is
    // put in its place. (0.6, 0, 0.8) gives the order Z, X, Y.
    const int p = au.z > au.x ? 2 : 0;
    const int q = p == 2 ? 0 : 2;
    int order[3];
    if (au.y < au[size_t(q)]) order[0] = p, order[1] = q, order[2] = 1;
    else if (au.y > au[size_t(p)]) order[0] = 1, order[1] = p, order[2] = q;
    else order[0] = p, order[1] = 1, order[2] = q;

    auto slab = [&](int axis, float& t0, float& t1) {
        const size_t i = size_t(axis);
        t0 = (mn[i] - o[i]) / u[i];
        t1 = (mx[i] - o[i]) / u[i];
        if (t0 > t1) std::swap(t0, t1);
    };
    float t0, t1;
    // Like the engine's test, the first axis is the one the ray runs most along, so its
    // component cannot be zero unless the direction is.
    slab(order[0], t0, t1);
    // The box lies behind the origin. Raising the entry to 0 below then also rejects later axes
    // whose range ends before 0.
    if (!(t1 >= 0)) return finish(false);
    float n0 = std::max(t0, 0.f);
    float f0 = t1;
    bool parallelJ = false;
    for (int step = 1; step < 3; ++step) {
        const size_t i = size_t(order[step]);
        const bool parallel = au[i] < kFloatEpsilon || (step == 2 && parallelJ);
        if (step == 1) parallelJ = au[i] < kFloatEpsilon;
        // Dividing by a component near 0 would give huge or undefined parameters, so it is enough
        // that the origin lies between the two planes; such an axis does not narrow the range.
        if (parallel) {
            if (o[i] < mn[i] || o[i] > mx[i]) return finish(false);
            continue;
        }
        slab(order[step], t0, t1);
        // Ranges that only touch still count as a hit. 2 to 6 and 4 to 9 leave 4 to 6.
        if (f0 < t0 || n0 > t1) return finish(false);
        n0 = std::max(n0, t0);
        f0 = std::min(f0, t1);
    }
    nearT = n0;
    farT = f0;
    return finish(true);
}

SegmentTriangleHit segmentHitTriangle3D(const Vector3& s, const Vector3& e, const Vector3& a, const Vector3& b,
                                        const Vector3& c, Vector3* point)
{
    Vector3 u = e - s;
    const float len = u.normalise();
    const std::pair<bool, float> h = Math::intersects(Ray(s, u), a, b, c, true, true);
    // The direction has unit length, so the ray parameter is a distance and can be held against
    // the segment's length. t is passed on even when the triangle lies beyond the end, so it means
    // a hit only together with hit.
    SegmentTriangleHit r{h.first && h.second <= len, h.second};
    if (point && r.hit) *point = s + u * r.t;
    return r;
}

// Rejects as soon as the sphere lies wholly behind one plane. The answer is conservative: a sphere
// beside a frustum corner can be reported as intersecting though it touches nothing.
FrustumResult sphereOfAabbInPlanes(const Plane planes[6], const Aabb& box)
{
    const float radius = box.getRadius();
    bool inside = true;
    for (int i : kTestedPlanes) {
        const float dist = planes[i].getDistance(box.m_center);
        if (dist < -radius) return {false, false};
        if (dist < radius) inside = false;
    }
    return {true, inside};
}

// Goes from cheap to costly: sphere, corners, faces. inside is true only if no corner is behind a
// tested plane.
FrustumResult aabbInPlanes(const Plane planes[6], const Aabb& box)
{
    if (!sphereOfAabbInPlanes(planes, box).intersects) return {false, false};
    const Vector3 mn = box.getMinimum();
    const Vector3 mx = box.getMaximum();
    const Vector3 c[8] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mn.x, mx.y, mn.z},
                          {mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}};
    bool allNegative = true;
    bool allInside = true;
    bool someCornerInside = false;
    for (const Vector3& corner : c) {
        bool cornerInside = true;
        for (int i : kTestedPlanes) {
            const float d = planes[i].getDistance(corner);
            if (d >= 0) allNegative = false;
            else {
                allInside = false;
                cornerInside = false;
            }
        }
        if (cornerInside) someCornerInside = true;
    }
    if (allNegative) return {false, false};
    if (allInside) return {true, true};
    if (someCornerInside) return {true, false};
    static constexpr int kFaces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {1, 5, 6}, {1, 6, 2},
                                          {0, 4, 7}, {0, 7, 3}, {0, 1, 5}, {0, 5, 4}, {3, 2, 6}, {3, 6, 7}};
    // No corner is inside, yet the box may still cross the frustum or enclose its near end. Its
    // faces, two triangles each, settle that.
    for (const auto& f : kFaces) {
        if (triangleInPlanes(planes, 1, c[f[0]], c[f[1]], c[f[2]])) return {true, false};
    }
    return {false, false};
}

bool triangleInPlanes(const Plane planes[6], int mode, const Vector3& a, const Vector3& b, const Vector3& c)
{
    if (mode == 0) {
        // The region is convex, so three corners inside put the whole triangle inside.
        for (int i : kTestedPlanes) {
            if (planes[i].getDistance(a) < 0 || planes[i].getDistance(b) < 0 || planes[i].getDistance(c) < 0)
                return false;
        }
        return true;
    }
    if (clipSegmentToPlanes(planes, 1, a, b) || clipSegmentToPlanes(planes, 1, a, c) ||
        clipSegmentToPlanes(planes, 1, b, c))
        return true;
    // The frustum edge where the left and top planes meet, started at the near plane: a triangle
    // covering the whole cross-section is met by it though none of its edges enters.
    const Vector3& n1 = planes[0].normal;
    const Vector3& n3 = planes[2].normal;
    const Vector3& n5 = planes[4].normal;
    const Vector3 e = n3.crossProduct(n5);
    // Three steps to the edge's start: the left plane's point nearest the world origin, then a
    // move within that plane to the top plane, then one along the edge to the near plane. The
    // first step needs a unit normal.
    const Vector3 p0 = n3 * -planes[2].d;
    const Vector3 g = n3.crossProduct(e);
    const Vector3 p1 = p0 + g * (-planes[4].getDistance(p0) / g.dotProduct(n5));
    const Vector3 origin = p1 + e * (-planes[0].getDistance(p1) / e.dotProduct(n1));
    // e is not normalised, which does no harm as only the yes or no is used and not the parameter.
    return Math::intersects(Ray(origin, e), a, b, c, true, true).first;
}

// Mode 0 asks for both ends inside and gives p as the point. Mode 1 cuts the segment back at each
// plane in turn until it is rejected or a remainder is left. *point may already hold a cut when a
// later plane rejects, so it is valid only on true.
bool clipSegmentToPlanes(const Plane planes[6], int mode, const Vector3& p, const Vector3& q, Vector3* point)
{
    if (mode == 0) {
        for (int i : kTestedPlanes) {
            if (planes[i].getDistance(p) < 0 || planes[i].getDistance(q) < 0) return false;
        }
        if (point) *point = p;
        return true;
    }
    Vector3 a = p;
    Vector3 b = q;
    // Taken once from the full segment: cutting moves a and b along the same line, so the
    // direction stays valid.
    const Vector3 u = (q - p).normalisedCopy();
    bool written = false;
    for (int i : kTestedPlanes) {
        const float da = planes[i].getDistance(a);
        const float db = planes[i].getDistance(b);
        if (da < 0 && db < 0) return false;
        if (da >= 0 && db >= 0) continue;
        const float un = u.dotProduct(planes[i].normal);
        if (std::fabs(un) >= kFloatEpsilon) {
            // Moves from a to the plane. With da = -2 and un = 0.5 the step is 4 along u, and the
            // end that was outside is replaced by the cut.
            const Vector3 x = a + u * (-da / un);
            if (point) {
                *point = x;
                written = true;
            }
            if (da < 0) a = x;
            else b = x;
        }
    }
    // No plane cut the segment, so its middle stands for it.
    if (point && !written) *point = p.midPoint(q);
    return true;
}

// Points are appended in pairs, each pair one segment, behind whatever the array already holds;
// this lets one array collect the cuts of many triangles.
bool sectionTriangleByPlane(const Plane& plane, const Vector3& a, const Vector3& b, const Vector3& c,
                            VORN::FastArray<Vector3>& points)
{
    const size_t before = points.size();
    const float da = plane.getDistance(a);
    const float db = plane.getDistance(b);
    const float dc = plane.getDistance(c);
    const bool onA = Math::RealEqual(da, 0, kFloatEpsilon);
    const bool onB = Math::RealEqual(db, 0, kFloatEpsilon);
    const bool onC = Math::RealEqual(dc, 0, kFloatEpsilon);
    // Divides v-w by the distances of its ends from the plane: with 1 and -3 the cut lies a
    // quarter of the way from v to w.
    auto cut = [](const Vector3& v, float dv, const Vector3& w, float dw) {
        return v + (w - v) * (std::fabs(dv) / (std::fabs(dv) + std::fabs(dw)));
    };
    // The triangle lies in the plane: two of its edges are given, with b repeated to keep the
    // points in pairs.
    if (onA && onB && onC) {
        points.push_back(a);
        points.push_back(b);
        points.push_back(b);
        points.push_back(c);
    } else if (onA && onB) {
        points.push_back(a);
        points.push_back(b);
    } else if (onB && onC) {
        points.push_back(b);
        points.push_back(c);
    } else if (onC && onA) {
        points.push_back(c);
        points.push_back(a);
    } else {
        // True if v is strictly on one side and both others strictly on the other. The plane then
        // cuts the two edges that meet at v, and the strict signs keep cut from dividing by zero.
        auto lone = [](float v, float o1, float o2) { return (v > 0 && o1 < 0 && o2 < 0) || (v < 0 && o1 > 0 && o2 > 0); };
        if (lone(da, db, dc)) {
            points.push_back(cut(a, da, b, db));
            points.push_back(cut(a, da, c, dc));
        } else if (lone(db, da, dc)) {
            points.push_back(cut(b, db, a, da));
            points.push_back(cut(b, db, c, dc));
        } else if (lone(dc, da, db)) {
            points.push_back(cut(c, dc, a, da));
            points.push_back(cut(c, dc, b, db));
        }
    }
    return points.size() > before;
}

}  // namespace zel
