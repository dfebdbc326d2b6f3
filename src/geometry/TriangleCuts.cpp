/*
 * Three stateless tests that can be called in any order, each returning false when there is no
 * usable meeting. The segment test solves for triangle weights and a distance in double and
 * narrows to float at the end. The plane cut sorts corners by signed distance and appends point
 * pairs to the caller's list. The line test finds the closest points of two lines, then checks
 * their gap and their place on the segment.
 */
#include "geometry/TriangleCuts.h"

#include <cmath>

namespace zel {

using VORN::Vector3;

bool intersectSegmentTriangle(const Vector3& a, const Vector3& b, const Vector3& t0, const Vector3& t1,
                              const Vector3& t2, float& t, Vector3& hit)
{
    const double ab[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double length = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
    // Written as a negation so that a NaN length is rejected too, before the division.
    if (!(length > 0))
        return false;
    const double d[3] = {ab[0] / length, ab[1] / length, ab[2] / length};
    const double e1[3] = {double(t1.x) - t0.x, double(t1.y) - t0.y, double(t1.z) - t0.z};
    const double e2[3] = {double(t2.x) - t0.x, double(t2.y) - t0.y, double(t2.z) - t0.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // The determinant shrinks to zero when the ray runs parallel to the triangle or the triangle
    // has no area. Taking its absolute value accepts hits from both sides.
    if (std::abs(det) < 1e-15)
        return false;
    const double inv = 1.0 / det;
    const double s[3] = {double(a.x) - t0.x, double(a.y) - t0.y, double(a.z) - t0.z};
    // u is the weight of t1 and v below that of t2; edges and corners count as hits.
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0 || u > 1)
        return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < 0 || u + v > 1)
        return false;
    const double distance = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    if (distance < 0 || distance > length)
        return false;
    t = float(distance);
    hit = Vector3(float(a.x + d[0] * distance), float(a.y + d[1] * distance), float(a.z + d[2] * distance));
    return true;
}

bool cutTriangleWithPlane(const VORN::Plane& plane, const Vector3& t0, const Vector3& t1, const Vector3& t2,
                          std::vector<Vector3>& points)
{
    constexpr float eps = 1.1920929e-7f;
    const Vector3 v[3] = {t0, t1, t2};
    float d[3];
    int sign[3], zeros = 0;
    for (int i = 0; i < 3; ++i) {
        d[i] = plane.getDistance(v[i]);
        sign[i] = std::abs(d[i]) <= eps ? 0 : (d[i] > 0 ? 1 : -1);
        zeros += sign[i] == 0;
    }
    if (zeros == 3) {
        // Points are read in pairs, so t1 goes in twice to give two segments.
        points.push_back(t0);
        points.push_back(t1);
        points.push_back(t1);
        points.push_back(t2);
        return true;
    }
    if (zeros == 2) {
        for (int i = 0; i < 3; ++i)
            if (sign[i] != 0) {
                // i is the one corner off the plane, so the next two are the edge in it.
                points.push_back(v[(i + 1) % 3]);
                points.push_back(v[(i + 2) % 3]);
                return true;
            }
    }
    // One crossing point per edge whose ends lie strictly on opposite sides, plus a corner in the plane.
    Vector3 found[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (sign[i] == 0)
            found[count++] = v[i];
        else if (sign[j] != 0 && sign[i] != sign[j]) {
            // Opposite signs keep the divisor away from zero; distances 1 and -3 give s = 0.25.
            const float s = d[i] / (d[i] - d[j]);
            found[count++] = v[i] + (v[j] - v[i]) * s;
        }
    }
    // A triangle touching the plane with one corner finds one point and appends nothing.
    if (count != 2 || found[0] == found[1])
        return false;
    points.push_back(found[0]);
    points.push_back(found[1]);
    return true;
}

bool intersectLineWithFrame3D(const Vector3& p, const Vector3& u, float tolerance, const Vector3& a, const Vector3& b,
                              Vector3& out)
{
    const Vector3 v = b - a;
    const Vector3 w = p - a;
    const double uu = u.dotProduct(u), uv = u.dotProduct(v), vv = v.dotProduct(v);
    const double uw = u.dotProduct(w), vw = v.dotProduct(w);
    const double denom = uu * vv - uv * uv;
    // The limit scales with both squared lengths, so it depends on the angle and not on size.
    if (vv <= 0 || uu <= 0 || std::abs(denom) <= 1e-12 * uu * vv)
        return false;  // parallel or degenerate
    const double s = (uu * vw - uv * uw) / denom;  // along the segment
    const double r = (uv * vw - vv * uw) / denom;  // along the line
    const Vector3 onSegment = a + v * float(s);
    const Vector3 onLine = p + u * float(r);
    if (onSegment.distance(onLine) > tolerance)
        return false;
    // Turns the tolerance into a fraction of the segment: 0.01 on a length of 2 lets s run from
    // -0.005 to 1.005.
    const double slack = tolerance / std::sqrt(vv);
    if (s < -slack || s > 1 + slack)
        return false;
    out = onSegment;
    return true;
}

}  // namespace zel
