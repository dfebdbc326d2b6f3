/*
 * Cuts polygons into triangles, choosing the method by the size and shape of the rings. Both
 * general entry points ask the same test first, try the constrained triangulation if it says yes,
 * and go on to ear clipping if it says no or the attempt returns false. A separate routine clips
 * one small ring in fixed stack arrays; when it reports false, its caller must take the general
 * path, as the area measure in SingleLine.cpp does.
 */
#include "geometry/RingTriangulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/cgal/ConstrainedTriangulation.h"

namespace zel {

bool prefersConstrainedTriangulation(const std::vector<earcut::Ring>& rings)
{
    // From this many points on, with at least a quarter of the outline's corners reflex, the
    // constrained triangulation is the faster one.
    constexpr size_t largeFrom = 2000;
    if (rings.empty()) return false;
    size_t total = 0;
    for (const earcut::Ring& r : rings) total += r.size();
    const earcut::Ring& outline = rings[0];
    const size_t n = outline.size();
    if (total < largeFrom || n < 3) return false;
    double area = 0;
    // Twice the signed area, positive for a counterclockwise outline: the unit square (0,0),
    // (1,0), (1,1), (0,1) sums to 2. The sign decides below which turns count as reflex.
    for (size_t k = 0, j = n - 1; k < n; j = k++)
        area += (outline[j][0] - outline[k][0]) * (outline[k][1] + outline[j][1]);
    if (!(area != 0)) return false;
    size_t reflex = 0;
    for (size_t k = 0; k < n; ++k) {
        const earcut::Point& a = outline[(k + n - 1) % n];
        const earcut::Point& b = outline[k];
        const earcut::Point& c = outline[(k + 1) % n];
        const double turn = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (area > 0 ? turn < 0 : turn > 0) ++reflex;
    }
    // Straight corners do not count as reflex, and hole points count only towards the total: an
    // outline of 2000 points needs 500 reflex corners.
    return 4 * reflex >= n;
}

// True with zero corners means the ring has no triangles. On false, `out` and `corners` may hold
// part of a clipping and must not be used.
bool smallRingTriangles(const earcut::Ring& ring, uint32_t* out, size_t& corners)
{
    // The ear clipper's steps for a ring of under 81 points, in the same arithmetic: the ring
    // linked in counterclockwise order (its last point dropped when it repeats the first), then
    // ears clipped from the first node on, each test reading the nodes left.
    const size_t n = ring.size();
    corners = 0;
    // This limit also protects the fixed arrays below and the caller's output buffer.
    if (n > kSmallRingPoints)
        return false;
    for (const earcut::Point& p : ring)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return true;  // no triangles
    if (n == 0)
        return true;
    double area = 0;
    for (size_t k = 0, j = n - 1; k < n; j = k++)
        area += (ring[j][0] - ring[k][0]) * (ring[k][1] + ring[j][1]);
    // Node k: the ring's point index[k]; prev/next link the nodes left.
    uint32_t index[kSmallRingPoints];
    uint8_t prev[kSmallRingPoints], next[kSmallRingPoints];
    double x[kSmallRingPoints], y[kSmallRingPoints];
    for (size_t k = 0; k < n; ++k) {
        // A ring that is not counterclockwise is linked backwards, while index keeps the caller's
        // numbering for the output: four clockwise points become 3, 2, 1, 0.
        index[k] = uint32_t(area > 0 ? k : n - 1 - k);
        x[k] = ring[index[k]][0];
        y[k] = ring[index[k]][1];
        prev[k] = uint8_t(k == 0 ? n - 1 : k - 1);
        next[k] = uint8_t(k + 1 == n ? 0 : k + 1);
    }
    auto equals = [&](size_t a, size_t b) { return x[a] == x[b] && y[a] == y[b]; };
    auto cross = [&](size_t a, size_t b, size_t c) {
        return (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]);
    };
    auto remove = [&](size_t p) {
        prev[next[p]] = prev[p];
        next[prev[p]] = next[p];
    };
    size_t ear = n - 1;
    if (equals(ear, next[ear])) {
        const size_t first = next[ear];
        remove(ear);
        ear = first;
    }
    // Catches rings with only one or two nodes left, which would otherwise enter the clipping
    // loop.
    if (next[ear] == prev[ear])
        return true;  // no triangles
    auto isEar = [&](size_t b) {
        const size_t a = prev[b], c = next[b];
        if (cross(a, b, c) <= 0)
            return false;
        const double x0 = std::min({x[a], x[b], x[c]}), y0 = std::min({y[a], y[b], y[c]});
        const double x1 = std::max({x[a], x[b], x[c]}), y1 = std::max({y[a], y[b], y[c]});
        for (size_t p = next[c]; p != a; p = next[p]) {
            if (x[p] < x0 || x[p] > x1 || y[p] < y0 || y[p] > y1 || equals(p, a) || equals(p, c))
                continue;
            const double d1 = (x[b] - x[a]) * (y[p] - y[a]) - (y[b] - y[a]) * (x[p] - x[a]);
            const double d2 = (x[c] - x[b]) * (y[p] - y[b]) - (y[c] - y[b]) * (x[p] - x[b]);
            const double d3 = (x[a] - x[c]) * (y[p] - y[c]) - (y[a] - y[c]) * (x[p] - x[c]);
            // Mixed signs mean outside, so a point on the triangle's edge counts as inside. It
            // blocks the ear only if its own corner is reflex or straight.
            const bool inside = !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
            if (inside && cross(prev[p], p, next[p]) <= 0)
                return false;
        }
        return true;
    };
    // After a cut the walk skips a node and moves the stop mark along, so false means a full round
    // found no ear. A counterclockwise square starts at node 3, giving (2,3,0), then (0,1,2).
    size_t stop = ear;
    while (prev[ear] != next[ear]) {
        const size_t a = prev[ear], c = next[ear];
        if (isEar(ear)) {
            out[corners++] = index[a];
            out[corners++] = index[ear];
            out[corners++] = index[c];
            remove(ear);
            ear = stop = next[c];
            continue;
        }
        ear = c;
        if (ear == stop)
            return false;
    }
    return true;
}

std::vector<uint32_t> triangulateRings(const std::vector<earcut::Ring>& rings)
{
    if (prefersConstrainedTriangulation(rings)) {
        std::vector<uint32_t> triangles;
        if (cgal::constrainedTriangulation(rings, triangles)) return triangles;
    }
    return earcut::triangulate(rings);
}

void triangulateRingsInto(const std::vector<earcut::Ring>& rings, std::vector<uint32_t>& out)
{
    if (prefersConstrainedTriangulation(rings)) {
        std::vector<uint32_t> triangles;
        // `out` is replaced only on success; a refused attempt leaves its partial work in the
        // local list.
        if (cgal::constrainedTriangulation(rings, triangles)) {
            out = std::move(triangles);
            return;
        }
    }
    earcut::triangulateInto(rings, out);
}

}  // namespace zel
