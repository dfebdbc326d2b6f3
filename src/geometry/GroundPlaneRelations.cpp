#include "geometry/GroundPlaneRelations.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/PlaneClassification.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

size_t prevIndex(size_t i, size_t n) { return i == 0 ? n - 1 : i - 1; }

// Does the segment F-N (N on the boundary) run along one of the polygon's edges?
bool runsAlongEdge(const Vector2& f, const Vector2& nEnd, const FastArray<Vector3>& polygon)
{
    const size_t n = polygon.size();
    const float fn = (f - nEnd).length();
    const Vector2 mid = f.midPoint(nEnd);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 vi = planXZ(polygon[i]);
        const Vector2 vp = planXZ(polygon[prevIndex(i, n)]);
        if (classifyPointToSegment2D(f, vi, vp) != -2) continue;
        if (fn + (vi - vp).length() > 2 * (vi.midPoint(vp) - mid).length() + 0.0008f) return true;
    }
    return false;
}

bool crossesSomeEdge(const Vector2& a, const Vector2& b, const FastArray<Vector3>& polygon)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        if (classifySegmentPair2D(a, b, planXZ(polygon[i]), planXZ(polygon[prevIndex(i, n)])) == 1) return true;
    }
    return false;
}

// Does the outline `from` run somewhere through the interior of `into`? Each edge of `from` is
// cut where vertices of `into` lie on it and the middle of every piece is tested: between two
// cuts a piece can only enter `into` by crossing one of its edges properly.
bool outlineEntersXZ(const FastArray<Vector3>& from, const FastArray<Vector3>& into, const float* tolerance)
{
    const size_t n = from.size();
    // Cutting at more corners only adds samples, so the wider of the two tolerances is used.
    const float near = std::max(kSegmentPairTolerance, tolerance ? *tolerance : 0.0f);
    std::vector<float> cuts;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = planXZ(from[prevIndex(i, n)]);
        const Vector2 b = planXZ(from[i]);
        if (pointInPolygon2D(b, into, 1, tolerance) == 1) return true;
        const Vector2 d = b - a;
        const float lengthSquared = d.squaredLength();
        if (lengthSquared <= 0) continue;
        cuts.assign({0.0f, 1.0f});
        for (const Vector3& corner : into) {
            const Vector2 v = planXZ(corner);
            const float t = (v - a).dotProduct(d) / lengthSquared;
            if (t > 0 && t < 1 && pointLineDistance2D(v, a, b) <= near) cuts.push_back(t);
        }
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            if (pointInPolygon2D(a + d * ((cuts[k] + cuts[k + 1]) / 2), into, 1, tolerance) == 1) return true;
        }
    }
    return false;
}

}  // namespace

int segmentPolygonRelationXZ(const Vector3& a3, const Vector3& b3, const FastArray<Vector3>& polygon)
{
    const float tol = 0.0001f;
    const Vector2 a = planXZ(a3);
    const Vector2 b = planXZ(b3);
    const int ca = pointInPolygon2D(a, polygon, 1, &tol);
    const int cb = pointInPolygon2D(b, polygon, 1, &tol);
    if (ca == 1 && cb == 1) return 3;
    if ((ca == 1 && cb == -1) || (ca == -1 && cb == 1)) return 1;
    if ((ca == 1 && cb == 0) || (ca == 0 && cb == 1)) {
        return runsAlongEdge(ca == 0 ? b : a, ca == 0 ? a : b, polygon) ? -1 : 2;
    }
    if ((ca == -1 && cb == 0) || (ca == 0 && cb == -1)) {
        if (runsAlongEdge(ca == 0 ? b : a, ca == 0 ? a : b, polygon)) return -2;
        return crossesSomeEdge(a, b, polygon) ? -3 : -4;
    }
    if (ca == 0 && cb == 0) {
        for (int k = 1; k <= 19; ++k) {
            const Vector2 p = a + (b - a) * (float(k) * 0.05f);
            if (pointInPolygon2D(p, polygon, 1) == 1) return -1;
        }
        return 0;
    }
    return crossesSomeEdge(a, b, polygon) ? -5 : -6;
}

int classifySegmentInPolygonXZ(const Vector3& a3, const Vector3& b3, const FastArray<Vector3>& polygon)
{
    const Vector2 a = planXZ(a3);
    const Vector2 b = planXZ(b3);
    const int ca = pointInPolygon2D(a, polygon, 1);
    const int cb = pointInPolygon2D(b, polygon, 1);
    if (ca == 1 && cb == 1) return 2;
    if ((ca == 1 && cb == -1) || (ca == -1 && cb == 1)) return 1;

    const Vector2 origin = cb == 1 ? b : a;
    const Vector2 other = cb == 1 ? a : b;
    Vector2 dir = other - origin;
    const float len = dir.normalise();
    const double limit = double(len) + 0.0001;
    bool along = false;
    int counter = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& vi = polygon[i];
        const RayHit2D h = rayHitSegment2D(origin, dir, planXZ(vi), planXZ(polygon[prevIndex(i, n)]), kRayTolerance);
        const bool inReach = h.t >= 0 && double(h.t) <= limit;
        if (h.kind == 0 && inReach) {
            along = true;
        } else if (h.kind == 1 && inReach) {
            ++counter;
            // A crossing through a vertex is seen by both edges at that vertex: count it half.
            if (std::fabs((vi.z - origin.y) * dir.x - (vi.x - origin.x) * dir.y) > 0.00004f) ++counter;
        }
    }
    const int crossings = counter / 2;
    if (ca == 1 || cb == 1) return along ? 0 : 1;
    if (crossings == 0) return along ? -1 : -2;
    if (crossings == 1) {
        if (along) return -1;
        const int onBoundary = (ca == 0) + (cb == 0);
        if (onBoundary == 0) return -2;
        if (onBoundary == 1) return 1;
        return pointInPolygon2D(a.midPoint(b), polygon, 1) == 1 ? 2 : -2;
    }
    return along ? 0 : 1;
}

int classifyPolygonOverlapXZ(const FastArray<Vector3>& p, const FastArray<Vector3>& q, const float* tolerance)
{
    if (p.size() < 2 || q.size() < 2) return -1;
    const float boxTol = tolerance ? *tolerance : kSegmentPairTolerance;
    auto boxOf = [](const FastArray<Vector3>& poly, Vector2& mn, Vector2& mx) {
        mn = mx = planXZ(poly[0]);
        for (const Vector3& v : poly) {
            mn.makeFloor(planXZ(v));
            mx.makeCeil(planXZ(v));
        }
    };
    Vector2 pMin, pMax, qMin, qMax;
    boxOf(p, pMin, pMax);
    boxOf(q, qMin, qMax);
    if (pMin.x > qMax.x + boxTol || qMin.x > pMax.x + boxTol || pMin.y > qMax.y + boxTol ||
        qMin.y > pMax.y + boxTol)
        return -1;
    const bool qHoldsP = qMax.x >= pMax.x && qMax.y >= pMax.y && qMin.x <= pMin.x && qMin.y <= pMin.y;
    const FastArray<Vector3>& c = qHoldsP ? q : p;
    const FastArray<Vector3>& k = qHoldsP ? p : q;

    int in = 0, on = 0, out = 0;
    for (const Vector3& corner : k) {
        const int flag = pointInPolygon2D(planXZ(corner), c, 1, tolerance);
        if (flag == 1) ++in;
        else if (flag == 0) ++on;
        else ++out;
    }
    if (in > 0) {
        if (out > 0) return 1;
        // K's corners lie in C; a stretch of C's outline inside K means C's outline bends into
        // K, so the polygons overlap without K lying within C.
        if (outlineEntersXZ(c, k, tolerance)) return 1;
        return on == 0 ? 3 : 2;
    }
    // Every edge pair counts: one that only touches does not rule out a crossing elsewhere.
    bool touching = false;
    for (size_t j = 0; j < k.size(); ++j) {
        const Vector2 k1 = planXZ(k[j]);
        const Vector2 k0 = planXZ(k[prevIndex(j, k.size())]);
        for (size_t i = 0; i < c.size(); ++i) {
            const int r = classifySegmentPair2D(k1, k0, planXZ(c[i]), planXZ(c[prevIndex(i, c.size())]));
            if (r == 1) return 1;
            if (r == 0) touching = true;
        }
    }
    if (on == 0 && !touching) return -1;
    // The outlines meet without crossing properly. Where one runs through the other's interior
    // (along a chord between corners, or past corners) the interiors meet: the polygons
    // overlap, or one lies within the other when the other's outline stays out of it.
    const bool kEnters = outlineEntersXZ(k, c, tolerance);
    const bool cEnters = outlineEntersXZ(c, k, tolerance);
    if (kEnters) return (cEnters || out > 0) ? 1 : 2;
    if (cEnters) return 2;
    if (out != 0) return 0;
    // Every corner of K on C's outline and neither outline inside the other: the polygons
    // coincide or lie side by side. The middle of a diagonal tells.
    const size_t n = k.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2 m = planXZ(k[i]).midPoint(planXZ(k[(i + 2) % n]));
        const int r1 = pointInPolygon2D(m, k, 1, tolerance);
        const int r2 = pointInPolygon2D(m, c, 1, tolerance);
        if (r1 != 0 && r2 != 0) return r1 == r2 ? 3 : 0;
    }
    return 2;
}

void splitSegmentByPolygonsXZ(const Vector2& a, const Vector2& b, const std::vector<FastArray<Vector3>>& polygons,
                              std::vector<Vector2>& points, std::vector<int>& outside, std::vector<int>& inside)
{
    Vector2 dir = b - a;
    const float len = dir.normalise();
    std::vector<float> hits;
    for (const FastArray<Vector3>& poly : polygons) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const RayHit2D h = rayHitSegment2D(a, dir, planXZ(poly[i]), planXZ(poly[prevIndex(i, n)]), kRayTolerance);
            if (h.kind == 1 && h.t > 0.0005f && h.t < len + 0.0005f) hits.push_back(h.t);
        }
    }
    // Index pairs count from the first point this call appends.
    const int base = int(points.size());
    // A piece lies inside when its middle is inside or on any of the polygons: where outlines
    // overlap, the polygon whose edge ends the piece need not be the one that holds it.
    auto classify = [&](int from, int to) {
        const Vector2 mid = points[size_t(base + from)].midPoint(points[size_t(base + to)]);
        const bool in = std::any_of(polygons.begin(), polygons.end(),
                                    [&](const FastArray<Vector3>& poly) { return pointInPolygon2D(mid, poly, 1) != -1; });
        std::vector<int>& target = in ? inside : outside;
        target.push_back(base + from);
        target.push_back(base + to);
    };
    if (hits.empty()) {
        points.push_back(a);
        points.push_back(b);
        classify(0, 1);
        return;
    }
    std::sort(hits.begin(), hits.end());
    points.push_back(a);
    for (const float t : hits) points.push_back(a + dir * t);
    for (size_t i = 0; i < hits.size(); ++i) classify(int(i), int(i) + 1);
    if (!VORN::Math::RealEqual(len, hits.back(), 0.0005f)) {
        points.push_back(b);
        const int last = int(points.size()) - 1 - base;
        classify(last - 1, last);
    }
}

MainAxis polygonMainAxisXZ(const FastArray<Vector3>& polygon)
{
    MainAxis r;
    const size_t n = polygon.size();
    if (n < 2) return r;
    struct EdgeRecord {
        float length;
        int key;
        Vector3 dir;
        size_t index;
    };
    std::vector<EdgeRecord> records;
    records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector3& vi = polygon[i];
        const Vector3& vp = polygon[prevIndex(i, n)];
        Vector3 d = vi - vp;
        const float len = d.normalise();
        if (std::fabs(d.z) < 0.017453283658983f) {
            if (vi.x > vp.x) d = -d;
        } else if (d.z < 0) {
            d = -d;
        }
        double c = d.x;
        if (std::fabs(c - 1) <= 0.00004 || std::fabs(c + 1) <= 0.00004) c = 1;
        records.push_back({len, int(std::lround((c + 1) * 500)), d, i});
    }
    auto byKeyThenLength = [](const EdgeRecord& x, const EdgeRecord& y) {
        return x.key != y.key ? x.key < y.key : x.length < y.length;
    };
    std::sort(records.begin(), records.end(), byKeyThenLength);
    for (size_t i = 0; i < records.size();) {
        size_t j = i;
        while (j < records.size() && records[j].key == records[i].key) ++j;
        for (size_t k = i; k < j; ++k) records[k].key = int(k - i + 1);
        i = j;
    }
    std::sort(records.begin(), records.end(), byKeyThenLength);
    const Vector3 winner = records.back().dir;

    const VORN::Quaternion q = winner.getRotationTo(Vector3::UNIT_X, Vector3::ZERO);
    FastArray<Vector3> rotated;
    rotated.reserve(n);
    Vector3 mn = q * polygon[0];
    Vector3 mx = mn;
    for (const Vector3& v : polygon) {
        rotated.push_back(q * v);
        mn.makeFloor(rotated.back());
        mx.makeCeil(rotated.back());
    }
    const float zc = (mn.z + mx.z) / 2;
    FastArray<float> hits;
    castRayAgainstPolygonXZ({mn.x, zc}, {1, 0}, rotated, hits, 0);
    std::sort(hits.begin(), hits.end());
    float startX = mn.x, endX = mx.x, gap0 = 0, gap1 = 0;
    if (hits.size() >= 2) {
        startX = mn.x + hits.front();
        endX = mn.x + hits.back();
        gap0 = std::fabs(hits.front());
        gap1 = std::fabs(mn.x + hits.back() - mx.x);
    }
    const VORN::Quaternion inv = q.Inverse();
    r.start = inv * Vector3(startX, mn.y, zc);
    r.end = inv * Vector3(endX, mx.y, zc);
    r.width = mx.z - mn.z;
    if (r.width > 0.001f) {
        r.startRatio = 2 * gap0 / r.width;
        r.endRatio = 2 * gap1 / r.width;
    }
    return r;
}

void orientPolygonXZ(FastArray<Vector3>& polygon, bool flag)
{
    if (polygon.size() < 3) return;
    const Vector3& s = polygon[0];
    const Vector3& t = polygon[1];
    const Vector3 n = (s - t).crossProduct(Vector3::UNIT_Y).normalisedCopy();
    const Vector3 test = s.midPoint(t) + n * 0.0015f;
    const bool inside = pointInPolygon2D(planXZ(test), polygon, 1) == 1;
    if (inside != flag) reversePolygon(polygon);
}

void reversePolygon(FastArray<Vector3>& polygon) { std::reverse(polygon.begin(), polygon.end()); }

void makeCounterClockwise2D(FastArray<Vector2>& polygon)
{
    if (polygon.size() < 3) return;
    const Vector2 e = (polygon[1] - polygon[0]).normalisedCopy();
    const Vector2 test = polygon[0].midPoint(polygon[1]) + Vector2(-e.y, e.x) * 0.0001f;
    if (classifyPointToPolygon2D(test, polygon) != 1) std::reverse(polygon.begin(), polygon.end());
}

}  // namespace zel
