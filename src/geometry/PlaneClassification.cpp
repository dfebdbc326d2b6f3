/*
 * Tells where points, segments and rays lie relative to each other in the plan, mostly from cross
 * products against a direction and from bounding boxes that reject or confirm. The polygon tests
 * reject by box, then walk the edges through classifyPointToSegment2D for boundary hits and
 * axisLineCrossing2D for the parity count. The polygon ray casts hand one edge at a time to
 * rayHitSegment2D and collect its distances. Nothing is kept between calls, so results depend on
 * the arguments alone, apart from the hit lists, which callers pass in and which are appended to.
 */
#include "geometry/PlaneClassification.h"
#include "geometry/RaySides.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Math.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

float tolOr(const float* tolerance, float fallback) { return tolerance ? *tolerance : fallback; }

struct Box2 {
    float minX, minY, maxX, maxY;
};

// A horizontal or vertical segment has a box without thickness; grow gives it some, so that points
// within the tolerance still count as inside.
Box2 boxOf(const Vector2& a, const Vector2& b, float grow = 0)
{
    return {std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
            std::max(a.y, b.y) + grow};
}

// The comparisons are strict: boxes sharing just an edge or a corner are not disjoint, so touching
// segments reach the later tests.
bool boxesDisjoint(const Box2& a, const Box2& b)
{
    return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

bool inBox(const Vector2& p, const Box2& b) { return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY; }

// Zero has no sign here, so a point exactly on the line never makes a crossing.
bool oppositeSigns(float a, float b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// Signed distance of P from the line through Q along the unit direction u.
float sideDistance(const Vector2& p, const Vector2& q, const Vector2& u)
{
    // Positive on the right of u, the reverse of classifyPointToSegment2D. P (0, -1) against the x
    // axis through the origin gives 0 * 0 - (-1) * 1 = 1.
    return (p.x - q.x) * u.y - (p.y - q.y) * u.x;
}

// Point-in-polygon walk shared by the vertex-array forms: closing edge first, a boundary hit
// ends the walk, crossings above and below P counted separately.
template <typename GetPoint>
int classifyByCrossings(const Vector2& p, size_t n, GetPoint point, const float* edgeTol, const float* rangeTol)
{
    int above = 0;
    int below = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = point(i == 0 ? n - 1 : i - 1);
        Vector2 b = point(i);
        if (classifyPointToSegment2D(p, a, b, edgeTol) == 0) return 0;
        int c = axisLineCrossing2D(p, a, b, 1, rangeTol);
        if (c == 1) ++above;
        else if (c == -1) ++below;
    }
    // Both counts must be odd. In the square (0,0) (4,0) (4,4) (0,4) the point (1,1) has the edge
    // y = 4 above and y = 0 below, one each, so 1. If rounding loses one of the two crossings, the
    // answer falls to outside.
    return (above % 2 == 1 && below % 2 == 1) ? 1 : -1;
}

template <typename GetPoint>
int classifyPolygonPoint(const Vector2& p, size_t n, GetPoint point, const float* tolerance)
{
    // An empty list must leave here, as point(0) is read below. Two points pass, but their edge is
    // walked both ways, so the counts stay even and the answer is 0 or -1.
    if (n < 2) return -1;
    const float tol = tolOr(tolerance, kPointTolerance);
    float minX = point(0).x, maxX = minX, minY = point(0).y, maxY = minY;
    for (size_t i = 1; i < n; ++i) {
        Vector2 v = point(i);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // The box is widened by the tolerance so that a point just outside an edge still reaches the
    // boundary test and can answer 0.
    if (p.x < minX - tol || p.x > maxX + tol || p.y < minY - tol || p.y > maxY + tol) return -1;
    return classifyByCrossings(p, n, point, tolerance, tolerance);
}

}  // namespace

int classifyPointToSegment2D(const Vector2& p, const Vector2& a, const Vector2& b, const float* tolerance)
{
    const float tol = tolOr(tolerance, kPointTolerance);
    Vector2 u = b - a;
    if (u.normalise() < tol) return -3;
    Vector2 w = p - a;
    const float wl = w.normalise();
    // The ends are settled before w is used as a direction, which it is not when P coincides with
    // A.
    if (wl < tol || (p - b).length() < tol) return 0;
    // The sine of the angle times the length of A-P gives the distance from the line, positive on
    // the left: A (0,0), B (2,0), P (1,1) gives 1.
    const float s = (w.y * u.x - w.x * u.y) * wl;
    if (std::fabs(s) > tol) return s > 0 ? 1 : -1;
    // The range is checked on the axis along which the segment is longer; across it, a vertical
    // segment has no extent that could tell "on" from "beyond".
    const int axis = std::fabs(u.x) > std::fabs(u.y) ? 0 : 1;
    if (p[axis] < std::min(a[axis], b[axis]) - tol || p[axis] > std::max(a[axis], b[axis]) + tol) return -2;
    return 0;
}

int axisLineCrossing2D(const Vector2& p, const Vector2& a, const Vector2& b, int k, const float* tolerance,
                       Vector2* crossing)
{
    const float tol = tolOr(tolerance, kPointTolerance);
    const int j = 1 - k;
    // An edge with a[j] == b[j] cannot meet this half-open range, so aj - bj is not zero in the
    // division below.
    if (!(p[j] > std::min(a[j], b[j]) && p[j] <= std::max(a[j], b[j]))) return 0;
    const double ak = a[k], aj = a[j], bk = b[k], bj = b[j], pj = p[j];
    // For A (0,0), B (4,2), P (1,1) and k = 1 this is (0 - 0 + (0 - 2) * 1) / (0 - 4) = 0.5, below
    // P, so the result is -1.
    const double c = (bk * aj - ak * bj + (ak - bk) * pj) / (aj - bj);
    // The range in double: far from the origin a float end less the tolerance rounds back to the
    // end itself, and a crossing computed a rounding step short of it would be lost.
    if (c < std::min(ak, bk) - double(tol) || c > std::max(ak, bk) + double(tol)) return 0;
    if (crossing) {
        (*crossing)[k] = float(c);
        (*crossing)[j] = p[j];
    }
    return c > p[k] ? 1 : -1;
}

int pointInPolygon2D(const Vector2& p, const FastArray<Vector3>& polygon, int mode, const float* tolerance)
{
    if (mode == 1)
        return classifyPolygonPoint(p, polygon.size(), [&](size_t i) { return planXZ(polygon[i]); }, tolerance);
    return classifyPolygonPoint(
        p, polygon.size(), [&](size_t i) { return Vector2(polygon[i].x, polygon[i].y); }, tolerance);
}

int classifyPointToPolygon2D(const Vector2& p, const FastArray<Vector2>& polygon, const float* tolerance)
{
    return classifyPolygonPoint(p, polygon.size(), [&](size_t i) { return polygon[i]; }, tolerance);
}

int classifySegmentPair2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2,
                          const float* tolerance)
{
    const float tol = tolOr(tolerance, kSegmentPairTolerance);
    // Both boxes are grown, so segments up to two tolerances apart pass the rejection; the
    // distance tests then decide.
    const Box2 boxP = boxOf(p1, p2, tol);
    const Box2 boxQ = boxOf(q1, q2, tol);
    if (boxesDisjoint(boxP, boxQ)) return -1;
    const Vector2 u = (q2 - q1).normalisedCopy();
    const float v = sideDistance(p1, q1, u);
    const float w = sideDistance(p2, q1, u);
    if (std::fabs(v) <= tol && inBox(p1, boxQ)) return 0;
    if (std::fabs(w) <= tol && inBox(p2, boxQ)) return 0;
    const Vector2 s = (p2 - p1).normalisedCopy();
    const float f = sideDistance(q1, p1, s);
    const float g = sideDistance(q2, p1, s);
    if (std::fabs(f) <= tol && inBox(q1, boxP)) return 0;
    if (std::fabs(g) <= tol && inBox(q2, boxP)) return 0;
    // Each segment must have its ends on opposite sides of the other's line; one pair alone would
    // also accept a segment that stops short of the other.
    return (oppositeSigns(v, w) && oppositeSigns(f, g)) ? 1 : -1;
}

int classifySegmentPairStrict2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2)
{
    const float tol = kPointTolerance;
    // The boxes are not grown for this rejection, unlike in classifySegmentPair2D: segments whose
    // boxes leave any gap are apart, even one below the tolerance.
    if (boxesDisjoint(boxOf(p1, p2), boxOf(q1, q2))) return -1;
    const Box2 boxP = boxOf(p1, p2, tol);
    const Box2 boxQ = boxOf(q1, q2, tol);
    const Vector2 u = (q2 - q1).normalisedCopy();
    const Vector2 s = (p2 - p1).normalisedCopy();
    const float dist[4] = {sideDistance(p1, q1, u), sideDistance(p2, q1, u), sideDistance(q1, p1, s),
                           sideDistance(q2, p1, s)};
    const Vector2* ends[4] = {&p1, &p2, &q1, &q2};
    for (int i = 0; i < 4; ++i) {
        // The first end within the tolerance of the other line decides, in the order p1, p2, q1,
        // q2; the remaining ends are not looked at.
        if (std::fabs(dist[i]) <= tol) return inBox(*ends[i], i < 2 ? boxQ : boxP) ? 0 : 1;
    }
    return (oppositeSigns(dist[0], dist[1]) && oppositeSigns(dist[2], dist[3])) ? 2 : -1;
}

SegmentIntersection2D segmentIntersection2D(const Vector2& p1, const Vector2& p2, const Vector2& q1,
                                            const Vector2& q2)
{
    SegmentIntersection2D r;
    if (boxesDisjoint(boxOf(p1, p2), boxOf(q1, q2))) return r;
    const float tol = kPointTolerance;
    const Box2 boxP = boxOf(p1, p2, tol);
    const Box2 boxQ = boxOf(q1, q2, tol);
    // Not divided by the segment's length, so the value is distance times length: against a
    // segment 10 long, the limit of 0.00004 below means a distance of 0.000004.
    auto cross = [](const Vector2& x, const Vector2& a, const Vector2& b) {
        return (x.x - a.x) * (b.y - a.y) - (x.y - a.y) * (b.x - a.x);
    };
    const float t1 = cross(p1, q1, q2);
    const float t2 = cross(p2, q1, q2);
    const float t3 = cross(q1, p1, p2);
    const float t4 = cross(q2, p1, p2);
    const float t[4] = {t1, t2, t3, t4};
    const Vector2* ends[4] = {&p1, &p2, &q1, &q2};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(t[i]) <= tol && inBox(*ends[i], i < 2 ? boxQ : boxP)) {
            r.kind = 0;
            r.point = *ends[i];
            return r;
        }
    }
    if (oppositeSigns(t1, t2) && oppositeSigns(t3, t4)) {
        r.kind = 1;
        const Vector2 dir = (p2 - p1).normalisedCopy();
        // f1 and f2 are the feet of q1 and q2 on the line of P. The crossing divides f1-f2 in the
        // ratio d1 : d2, hence the crosswise weights. For P (0,0)-(4,0) and Q (1,1)-(3,-3) the
        // feet are x = 1 and 3, the distances 1 and 3, and x = 3 * 1/4 + 1 * 3/4 = 1.5.
        const Vector2 f1 = p1 + dir * (q1 - p1).dotProduct(dir);
        const Vector2 f2 = p2 + dir * (q2 - p2).dotProduct(dir);
        const float d1 = (f1 - q1).length();
        const float d2 = (f2 - q2).length();
        r.point = f2 * (d1 / (d1 + d2)) + f1 * (d2 / (d1 + d2));
    }
    return r;
}

bool segmentsCollinear2D(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, float distance)
{
    auto linesUp = [&](const Vector2& x) {
        // Too short a piece has no usable direction and counts as lined up, so a segment A-B of at
        // most 0.0005 is collinear with anything.
        if ((a - b).length() <= 0.0005f || (x - b).length() <= 0.0005f) return true;
        const float dot = (a - b).normalisedCopy().dotProduct((x - b).normalisedCopy());
        // About one degree either way. Being an angle, it ignores `distance`: 10 units from B it
        // lets a point sit about 0.17 off the line.
        return dot >= 0.99985f || dot <= -0.99985f;
    };
    if (linesUp(c) && linesUp(d)) return true;
    // Distances to the unbounded line, so a gap between the segments along it does not matter. The
    // test runs both ways because the short one may lie close to the long one's line but not the
    // reverse.
    if (pointLineDistance2D(a, c, d) <= distance && pointLineDistance2D(b, c, d) <= distance) return true;
    return pointLineDistance2D(c, a, b) <= distance && pointLineDistance2D(d, a, b) <= distance;
}

RayHit2D rayHitSegment2D(const Vector2& origin, const Vector2& dir, const Vector2& p1, const Vector2& p2,
                         float tolerance)
{
    RayHit2D r;
    const Vector2 v1 = p1 - origin;
    const Vector2 v2 = p2 - origin;
    // With a unit dir, c1 and c2 are the offsets of the ends across the ray, and d1 and d2 their
    // positions along it.
    const float c1 = v1.x * dir.y - v1.y * dir.x;
    const float c2 = v2.x * dir.y - v2.y * dir.x;
    const float d1 = v1.dotProduct(dir);
    const float d2 = v2.dotProduct(dir);
    const bool on1 = std::fabs(c1) < tolerance;
    const bool on2 = std::fabs(c2) < tolerance;
    if (on1 && on2) {
        if (d1 < 0 && d2 < 0) {
            // t is also written for misses behind the origin, so callers must go by kind.
            r.t = std::max(d1, d2);
        } else {
            r.kind = 0;
            // The nearest end that is not behind; with the origin inside the segment, that is the
            // one end ahead.
            r.t = d1 < 0 ? d2 : (d2 < 0 ? d1 : std::min(d1, d2));
        }
        return r;
    }
    if (on1 || on2) {
        r.t = on1 ? d1 : d2;
        // An end on the ray must lie at least the tolerance ahead, so an edge starting at the
        // origin itself is no hit.
        r.kind = r.t >= tolerance ? 1 : -1;
        return r;
    }
    if ((c1 >= -tolerance && c2 <= tolerance) || (c1 <= tolerance && c2 >= -tolerance)) {
        const float a1 = std::fabs(c1);
        const float a2 = std::fabs(c2);
        // Interpolates by the offsets: ends at d 2 and 4 with offsets -1 and 3 give (2 * 3 + 4 *
        // 1) / 4 = 2.5.
        r.t = (d1 * a2 + d2 * a1) / (a1 + a2);
        r.kind = r.t >= 0 ? 1 : -1;
    }
    return r;
}

RayRayHit2D rayHitRay2D(const Vector2& a, const Vector2& d, const Vector2& q, const Vector2& e)
{
    RayRayHit2D r;
    const float den = d.y * e.x - e.y * d.x;
    if (VORN::Math::RealEqual(den, 0, 0.00004f)) return r;
    const float t = ((q.y - a.y) * e.x - (q.x - a.x) * e.y) / den;
    // The second ray is tested by the sign of a projection, so e need not be of unit length for
    // this.
    if (t < 0 || (a + d * t - q).dotProduct(e) < 0) return r;
    r.hit = true;
    r.t = t;
    return r;
}

bool castRayAgainstPolygonXZ(const Vector2& origin, const Vector2& dir, const FastArray<Vector3>& polygon,
                             FastArray<float>& hits, float extension)
{
    bool found = false;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 start = planXZ(polygon[i]);
        Vector2 end = planXZ(polygon[i == 0 ? n - 1 : i - 1]);
        if (extension != 0) {
            const Vector2 push = (end - start).normalisedCopy() * extension;
            end += push;
            start -= push;
        }
        const RayHit2D h = rayHitSegment2D(origin, dir, end, start, kRayTolerance);
        // Edges running along the ray have kind 0 and add nothing. A ray through a corner can add
        // the same distance twice, once per edge, and the hits come in polygon order, not sorted
        // by distance.
        if (h.kind == 1) {
            hits.push_back(h.t);
            found = true;
        }
    }
    return found;
}

bool castRayAgainstPolygonXZSkippingBeside(const Vector2& origin, const Vector2& dir, const FastArray<Vector3>& polygon,
                                           FastArray<float>& hits)
{
    bool found = false;
    const size_t n = polygon.size();
    if (n == 0)
        return false;
    // Starting with the last vertex covers the closing edge, and carrying the value on means one
    // side computation per vertex after that.
    float previousSide = raySide2D(origin, dir, planXZ(polygon[n - 1]));
    for (size_t i = 0; i < n; ++i) {
        const Vector2 start = planXZ(polygon[i]);
        const float side = raySide2D(origin, dir, start);
        if (!sidesBesideRay2D(previousSide, side, kRayTolerance)) {
            const Vector2 end = planXZ(polygon[i == 0 ? n - 1 : i - 1]);
            const RayHit2D h = rayHitSegment2D(origin, dir, end, start, kRayTolerance);
            if (h.kind == 1) {
                hits.push_back(h.t);
                found = true;
            }
        }
        // Must also run after a skipped edge, or the next edge would be judged by the wrong
        // vertex.
        previousSide = side;
    }
    return found;
}

float pointSegmentDistance2D(const Vector2& p, const Vector2& a, const Vector2& b)
{
    return pointSegmentProjection2D(p, a, b).distance;
}

PointProjection2D pointSegmentProjection2D(const Vector2& p, const Vector2& a, const Vector2& b)
{
    PointProjection2D r;
    Vector2 u = b - a;
    // A degenerate segment is treated as the point A, with within left false.
    if (u.normalise() <= kPointTolerance) {
        r.distance = (p - a).length();
        return r;
    }
    if ((p - a).dotProduct(u) >= 0 && (b - p).dotProduct(u) >= 0) {
        r.within = true;
        r.distance = std::fabs((p.x - a.x) * u.y - (p.y - a.y) * u.x);
    } else if ((p - a).dotProduct(u) < 0) {
        r.distance = (p - a).length();
    } else {
        r.distance = (p - b).length();
    }
    return r;
}

float pointLineDistance2D(const Vector2& p, const Vector2& a, const Vector2& b)
{
    Vector2 u = b - a;
    // Without a direction there is no line, so the distance to A stands in.
    if (u.normalise() <= kPointTolerance) return (p - a).length();
    return std::fabs((p.x - a.x) * u.y - (p.y - a.y) * u.x);
}

}  // namespace zel
