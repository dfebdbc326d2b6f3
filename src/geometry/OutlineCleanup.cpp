/*
 * Cleans, hulls, offsets and subtracts polygon outlines, either on 2D points or on the x and z of
 * ground points, whose results come back with y = 0 where they are newly built. The three point
 * clean-ups feed one shared loop with their own tests, and convexHullLoop runs one of them on each
 * hull it delivers. The enclosing outline is built by taking hulls repeatedly, adding corner
 * points in between. Offsets and differences convert to double rings for the cgal calls and back
 * to float; the functions returning a single piece call the ones that collect all pieces and
 * report through the status when some were left out. Nothing is kept between calls.
 */
#include "geometry/OutlineCleanup.h"

#include <algorithm>
#include <cmath>

#include "geometry/PlaneClassification.h"
#include "geometry/cgal/ConvexHull.h"
#include "geometry/cgal/PolygonSetDifference.h"
#include "geometry/cgal/StraightSkeletonOffset.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// One clean-up algorithm for the three point kinds: redundant points are first replaced by
// their predecessor (so later tests see the replacement), then duplicates are squeezed out and
// the first point is tested against the wrap-around. Repeats until a pass removes nothing.
template <typename Item, typename Redundant, typename Duplicate>
void cleanLoop(std::vector<Item>& items, Redundant redundant, Duplicate duplicate)
{
    if (items.size() < 3) return;
    for (;;) {
        const size_t before = items.size();
        const size_t n = items.size();
        for (size_t i = 0; i < n; ++i) {
            const Item& a = items[i == 0 ? n - 1 : i - 1];
            const Item& b = items[i + 1 == n ? 0 : i + 1];
            // Overwriting turns the point into a duplicate that the squeeze below removes. In
            // (0,0), (1,0), (2,0), (2,2) the second point becomes (0,0), is dropped as a repeat,
            // and three points remain.
            if (redundant(a, b, items[i])) items[i] = a;
        }
        std::vector<Item> kept;
        kept.reserve(n);
        for (size_t i = 0; i + 1 < n; ++i) {
            if (kept.empty() || !duplicate(kept.back(), items[i])) kept.push_back(items[i]);
        }
        // The last point is a neighbour of the first across the closing edge, so it has to differ
        // from both the last kept point and the front.
        if (!kept.empty() && !duplicate(kept.back(), items[n - 1]) && !duplicate(kept.front(), items[n - 1]))
            kept.push_back(items[n - 1]);
        // The front's neighbours may have changed in the squeeze. Moving the last point into its
        // place removes it without shifting the array, so the loop may start at another point: A,
        // B, C, D without A becomes D, B, C.
        if (kept.size() > 2 && redundant(kept.back(), kept[1], kept.front())) {
            kept.front() = kept.back();
            kept.pop_back();
        }
        items.swap(kept);
        // Each further pass needs a smaller count, so the loop ends. The result may have fewer
        // than three points, which callers have to allow for.
        if (items.size() == before || items.size() < 3) return;
    }
}

// Compared with squared distances, so points within 1e-4 of each other count as one.
constexpr float kDuplicateSquared = 0.00000001f;

bool collinearXZ(const Vector2& a, const Vector2& b, const Vector2& c, float tol)
{
    // Coinciding points count as redundant, including a and b meeting again around a spike at c.
    // This also keeps near-zero lengths away from the normalising below.
    if ((b - a).length() < tol || (c - a).length() < tol || (c - b).length() < tol) return true;
    const Vector2 ca = c - a;
    const float cross = ca.normalisedCopy().crossProduct((b - a).normalisedCopy());
    // The sine of the angle at a times the length of ca is the distance of c from the line through
    // a and b. For a = (0,0), b = (4,0), c = (2,0.0003) that is 0.0003. The line is unbounded, so
    // a c beyond b passes as well.
    return std::fabs(cross * ca.length()) < tol;
}

Vector3 groundPoint(const cgal::PointD& p) { return {float(p.x), 0, float(p.y)}; }

std::vector<Vector2> toFloatPoints(const std::vector<cgal::PointD>& points)
{
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (const cgal::PointD& p : points) out.emplace_back(float(p.x), float(p.y));
    return out;
}

Vector2 toVec(const cgal::PointD& p) { return {float(p.x), float(p.y)}; }

cgal::PointD unitD(const cgal::PointD& from, const cgal::PointD& to, double* length)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (length) *length = len;
    // Coincident points give a zero direction instead of a division by zero.
    return len > 0 ? cgal::PointD{dx / len, dy / len} : cgal::PointD{0, 0};
}

// Ray from `origin` along unit `dir` against the segment from `far` to `near` lengthened by 8
// beyond `near`: the corner where a flank edge, extended, meets the other flank.
bool bridgeCorner(const cgal::PointD& origin, const cgal::PointD& dir, const cgal::PointD& nearEnd,
                  const cgal::PointD& nearDir, const cgal::PointD& farEnd, double minT, cgal::PointD& corner)
{
    // The added 8 caps how far beyond the near end a corner may lie.
    const cgal::PointD extended{nearEnd.x + 8 * nearDir.x, nearEnd.y + 8 * nearDir.y};
    const RayHit2D h = rayHitSegment2D(toVec(origin), toVec(dir), toVec(extended), toVec(farEnd), kRayTolerance);
    // Callers pass the flank's own length plus 0.0005 as minT, so the meeting point must lie past
    // the end of that edge; a flank of length 2 needs t above 2.0005.
    if (h.kind != 1 || !(double(h.t) > minT)) return false;
    // The hit is found in float, but the corner is set along the double ray.
    corner = {origin.x + dir.x * double(h.t), origin.y + dir.y * double(h.t)};
    return true;
}

std::vector<cgal::PointD> hullPoints(const std::vector<cgal::PointD>& points)
{
    std::vector<uint64_t> all(points.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    std::vector<uint64_t> hull;
    convexHullLoop(points, all, hull);
    std::vector<cgal::PointD> out;
    out.reserve(hull.size());
    for (uint64_t i : hull) out.push_back(points[size_t(i)]);
    return out;
}

FastArray<Vector3> toGround(const cgal::RingD& ring)
{
    FastArray<Vector3> out;
    out.reserve(ring.size());
    for (const cgal::PointD& p : ring) out.push_back(groundPoint(p));
    return out;
}

cgal::RingD ringXZ(const FastArray<Vector3>& polygon)
{
    cgal::RingD ring;
    ring.reserve(polygon.size());
    for (const Vector3& v : polygon) ring.push_back({double(v.x), double(v.z)});
    return ring;
}

// Failure kinds are not told apart: whatever is not Ok becomes Failed.
ShapeStatus fromCgal(cgal::Status s) { return s == cgal::Status::Ok ? ShapeStatus::Ok : ShapeStatus::Failed; }

}  // namespace

void removeCollinearPointsXZ(FastArray<Vector3>& polygon)
{
    std::vector<Vector3> items(polygon.begin(), polygon.end());
    // Redundancy is judged in plan only, so a point directly above or below its neighbour goes
    // too, whatever its height.
    cleanLoop(
        items, [](const Vector3& a, const Vector3& b, const Vector3& c) { return collinearXZ(planXZ(a), planXZ(b), planXZ(c), 0.0005f); },
        [](const Vector3& x, const Vector3& y) { return x.squaredDistance(y) <= kDuplicateSquared; });
    if (items.size() != polygon.size()) polygon = FastArray<Vector3>(items.begin(), items.end());
    else std::copy(items.begin(), items.end(), polygon.begin());
}

// Only the index list shrinks; the points stay, so other indices into them remain valid. The
// tolerance is much tighter than the 0.0005 used for ground polygons.
void removeCollinearLoopPoints(const std::vector<Vector2>& points, std::vector<uint64_t>& loop)
{
    const auto at = [&](uint64_t i) { return points[size_t(i)]; };
    cleanLoop(
        loop, [&](uint64_t a, uint64_t b, uint64_t c) { return collinearXZ(at(a), at(b), at(c), 0.00004f); },
        [&](uint64_t x, uint64_t y) { return at(x).squaredDistance(at(y)) <= kDuplicateSquared; });
}

void removeCollinearPoints2D(FastArray<Vector2>& polygon, float tolerance)
{
    std::vector<Vector2> items(polygon.begin(), polygon.end());
    cleanLoop(
        items,
        [&](const Vector2& a, const Vector2& b, const Vector2& c) {
            // The given tolerance governs this test alone; the distance for duplicates stays fixed
            // at 1e-4.
            const int k = classifyPointToSegment2D(c, a, b, &tolerance);
            return k == 0 || k == -2 || k == -3;
        },
        [](const Vector2& x, const Vector2& y) { return x.squaredDistance(y) <= kDuplicateSquared; });
    polygon = FastArray<Vector2>(items.begin(), items.end());
}

void convexHullLoop(const std::vector<cgal::PointD>& points, const std::vector<uint64_t>& candidates,
                    std::vector<uint64_t>& out)
{
    std::vector<uint64_t> hull = cgal::convexHull(points, candidates);
    // The whole point array is converted, not just the hull's points, because the hull holds
    // indices into it.
    removeCollinearLoopPoints(toFloatPoints(points), hull);
    // Appends to the output without clearing it, so pass an empty list to get this hull alone.
    out.insert(out.end(), hull.begin(), hull.end());
}

std::vector<uint64_t> convexHullIndices2D(const std::vector<Vector2>& points)
{
    std::vector<cgal::PointD> pts;
    pts.reserve(points.size());
    for (const Vector2& p : points) pts.push_back({double(p.x), double(p.y)});
    std::vector<uint64_t> all(points.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    std::vector<uint64_t> out;
    convexHullLoop(pts, all, out);
    return out;
}

bool edgeParallelToPolygonXZ(const FastArray<Vector3>& polygon, const Vector2& a, const Vector2& b)
{
    const Vector2 u = (a - b).normalisedCopy();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2 e = (planXZ(polygon[i]) - planXZ(polygon[i == 0 ? n - 1 : i - 1])).normalisedCopy();
        // Either direction counts, and 0.999 allows an angle of about 2.5 degrees between the
        // edges.
        if (std::fabs(u.dotProduct(e)) > 0.999f) return true;
    }
    return false;
}

// Starts from the convex hull and squares off its pockets. For the L (0,0), (4,0), (4,2), (2,2),
// (2,4), (0,4) the hull runs diagonally from (4,2) to (2,4). Extending the edges that end there
// gives the corner (4,4), and the next hull is the full 4 by 4 square, provided minFlank is no
// more than the flanks' length of 2.
FastArray<Vector3> enclosingOutlineXZ(const FastArray<Vector3>& polygon, float minFlank)
{
    const size_t n = polygon.size();
    std::vector<cgal::PointD> pts;
    pts.reserve(n);
    for (const Vector3& v : polygon) pts.push_back({double(v.x), double(v.z)});
    std::vector<uint64_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    std::vector<uint64_t> hull;
    convexHullLoop(pts, all, hull);
    if (hull.empty()) return {};

    int descents = 0;
    for (size_t k = 1; k < hull.size(); ++k) {
        if (hull[k] < hull[k - 1]) ++descents;
    }
    // A hull running in polygon order drops in index at most once, at the wrap: 2, 3, 0, 1. Two
    // drops, as in 1, 0, 3, 2, mean the opposite direction. The pocket search needs polygon order,
    // as it looks for the flanks after q and before s.
    if (descents > 1) std::reverse(hull.begin(), hull.end());

    // Pockets: where consecutive hull vertices are not neighbours on the polygon, the two
    // polygon edges flanking the pocket are extended until they meet.
    std::vector<cgal::PointD> corners;
    const double w = minFlank;
    for (size_t k = 0; k < hull.size(); ++k) {
        const uint64_t s = hull[k == 0 ? hull.size() - 1 : k - 1];
        const uint64_t q = hull[k];
        const uint64_t diff = s > q ? s - q : q - s;
        // Differences of 1 and n - 1 are neighbours, the latter across the closing edge; 0 comes
        // from a hull of a single point.
        if (diff == 1 || diff == n - 1 || diff == 0) continue;
        const cgal::PointD& pq = pts[size_t(q)];
        const cgal::PointD& ps = pts[size_t(s)];
        // The flanks lie outside the pocket, so from a to q and from b to s both directions point
        // across it. In the L above s is 2, q is 4, a is point 5 and b is point 1.
        const cgal::PointD& a = pts[size_t((q + 1) % n)];
        const cgal::PointD& b = pts[size_t((s + n - 1) % n)];
        double e, l;
        const cgal::PointD e2 = unitD(a, pq, &e);
        const cgal::PointD e1 = unitD(b, ps, &l);
        // A pocket with a flank shorter than minFlank, less 0.0001, keeps its straight hull edge.
        if (w - 0.0001 > e || w - 0.0001 > l) continue;
        cgal::PointD corner;
        if (bridgeCorner(a, e2, ps, e1, b, e + 0.0005, corner)) corners.push_back(corner);
    }
    // Without a corner the plain hull is the answer, and the refinement below is skipped.
    if (corners.empty()) {
        FastArray<Vector3> out;
        for (uint64_t i : hull) out.push_back(groundPoint(pts[size_t(i)]));
        return out;
    }

    std::vector<cgal::PointD> withCorners = corners;
    for (uint64_t i : hull) withCorners.push_back(pts[size_t(i)]);
    std::vector<cgal::PointD> outline = hullPoints(withCorners);

    // Refinement: hull edges that follow the polygon's directions are extended to meet the next
    // such edge, replacing the diagonal between them. Bounded, as the hull may keep changing.
    int unchanged = 0;
    for (int round = 0; round < 64; ++round) {
        const size_t m = outline.size();
        // Four points or fewer are taken as final.
        if (m < 5) break;
        auto at = [&](size_t i) { return outline[i % m]; };
        auto parallel = [&](size_t from, size_t to) { return edgeParallelToPolygonXZ(polygon, toVec(at(from)), toVec(at(to))); };
        std::vector<cgal::PointD> found;
        size_t v = 0;
        while (v < m) {
            const size_t pv = (v + m - 1) % m;
            if (!parallel(pv, v)) {
                ++v;
                continue;
            }
            size_t s = m;
            // Looks for the next edge that follows the polygon, wrapping to point 0 at the end. If
            // it starts at v itself, the two edges already meet and there is nothing to replace.
            for (size_t c = v; c < m; ++c) {
                if (parallel(c, c + 1)) {
                    s = c;
                    break;
                }
            }
            if (s == m) break;
            if (s != v) {
                double len, u;
                const cgal::PointD d1 = unitD(at(pv), at(v), &len);
                const cgal::PointD d2 = unitD(at(s + 1), at(s), &u);
                cgal::PointD corner;
                if (len >= 0.01 && u >= 0.01 && bridgeCorner(at(pv), d1, at(s), d2, at(s + 1), len + 0.0005, corner))
                    found.push_back(corner);
            }
            // Continues behind the edge just found, which then serves as the first edge of the
            // next pair.
            v = s + 1;
        }
        if (found.empty()) break;
        found.insert(found.end(), outline.begin(), outline.end());
        // The old points go in with the new corners; those that now lie inside or on a straight
        // edge fall out in the hull and its clean-up.
        outline = hullPoints(found);
        // The count is not reset by a round that changes the size: the seventh round in total that
        // leaves it the same ends the loop.
        if (outline.size() == m && ++unchanged > 6) break;
    }
    FastArray<Vector3> out;
    out.reserve(outline.size());
    for (const cgal::PointD& p : outline) out.push_back(groundPoint(p));
    return out;
}

FastArray<Vector2> offsetPolyline2D(const FastArray<Vector2>& points, float d, ShapeStatus* status)
{
    if (status) *status = ShapeStatus::Ok;
    FastArray<Vector2> out;
    if (points.size() <= 1) return out;
    // Two points make an open segment, shifted to the left of its direction for positive d: (0,0),
    // (4,0) with d = 1 gives (0,1), (4,1). From three points on the input is treated as a closed
    // polygon.
    if (points.size() == 2) {
        const Vector2 u = (points[1] - points[0]).normalisedCopy();
        const Vector2 n = Vector2(-u.y, u.x) * d;
        out.push_back(points[0] + n);
        out.push_back(points[1] + n);
        return out;
    }
    std::vector<FastArray<Vector2>> pieces;
    const ShapeStatus s = offsetPolygonAll2D(points, d, pieces);
    if (status) *status = (s == ShapeStatus::Ok && pieces.size() > 1) ? ShapeStatus::PiecesDropped : s;
    if (!pieces.empty()) out = std::move(pieces.front());
    return out;
}

ShapeStatus offsetPolygonAll2D(const FastArray<Vector2>& points, float d, std::vector<FastArray<Vector2>>& pieces)
{
    if (points.size() < 3) return ShapeStatus::Failed;
    cgal::RingD ring;
    ring.reserve(points.size());
    for (const Vector2& p : points) ring.push_back({double(p.x), double(p.y)});
    std::vector<cgal::RingD> rings;
    // The distance is handed over with its sign turned. Rings delivered are appended to pieces
    // whatever the status says.
    const cgal::Status s = cgal::interiorOffset(ring, -double(d), rings);
    for (const cgal::RingD& r : rings) {
        FastArray<Vector2> piece;
        piece.reserve(r.size());
        for (const cgal::PointD& p : r) piece.push_back(toVec(p));
        pieces.push_back(std::move(piece));
    }
    return fromCgal(s);
}

FastArray<Vector2> rectangleFromCorners2D(const Vector2& p0, const Vector2& p1, const Vector2& dir)
{
    Vector2 u = dir.normalisedCopy();
    // Turns the direction so that p1 lies ahead of p0, which makes the side length m non-negative.
    if ((p1 - p0).dotProduct(u) < 0) u = -u;
    const float m = (p1 - p0).dotProduct(u);
    const Vector2 f = m > 0 ? p0 + u * m : p0;
    const float o = (p1 - f).length();
    // Picks the normal on p1's side, so the third corner lands on p1. For p0 = (0,0), p1 = (3,2)
    // and dir = (-1,0), u turns to (1,0), m is 3, o is 2, and the corners are (0,0), (3,0), (3,2),
    // (0,2). With p1 on the other side the winding is reversed.
    const Vector2 n = u.x * (p1.y - p0.y) - (p1.x - p0.x) * u.y >= 0 ? Vector2(-u.y, u.x) : Vector2(u.y, -u.x);
    return {p0, p0 + u * m, p0 + u * m + n * o, p0 + n * o};
}

std::vector<FastArray<Vector3>> subtractPolygonsXZ(const FastArray<Vector3>& p, const FastArray<Vector3>& q,
                                                   ShapeStatus* status)
{
    std::vector<std::vector<FastArray<Vector3>>> pieces;
    const ShapeStatus s = subtractPolygonsAllXZ(p, q, pieces);
    // Only the first piece is returned, so further ones turn an Ok into PiecesDropped; a failure
    // is passed on as it is.
    if (status) *status = (s == ShapeStatus::Ok && pieces.size() > 1) ? ShapeStatus::PiecesDropped : s;
    if (pieces.empty()) return {};
    return std::move(pieces.front());
}

ShapeStatus subtractPolygonsAllXZ(const FastArray<Vector3>& p, const FastArray<Vector3>& q,
                                  std::vector<std::vector<FastArray<Vector3>>>& pieces)
{
    std::vector<cgal::PolygonWithHolesD> result;
    const cgal::Status s = cgal::difference(ringXZ(p), ringXZ(q), result);
    for (const cgal::PolygonWithHolesD& piece : result) {
        std::vector<FastArray<Vector3>> rings;
        // The outer ring comes first in each piece and its holes follow; callers tell them apart
        // by this position alone.
        rings.push_back(toGround(piece.outer));
        for (const cgal::RingD& hole : piece.holes) rings.push_back(toGround(hole));
        pieces.push_back(std::move(rings));
    }
    return fromCgal(s);
}

}  // namespace zel
