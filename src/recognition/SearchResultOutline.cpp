// The derived outline of a recognised component: offset copies of the recognised outline, the
// edge holes reshaped to reach past the slab edge and cut away, the point test and the axis.
#include <cmath>
#include <optional>

#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetSequence.h"
#include "geometry/cgal/StraightSkeletonOffset.h"
#include "recognition/SearchResult.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// The plan ring of an outline; empty when a coordinate is not finite (read from a damaged file),
// so that such an outline never reaches the kernel.
cgal::RingD ringOfOutline(const FastArray<Vector3>& points)
{
    cgal::RingD ring;
    ring.reserve(points.size());
    for (const Vector3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            return {};
        ring.push_back({double(p.x), double(p.z)});
    }
    return ring;
}

FastArray<Vector3> outlineOfRing(const cgal::RingD& ring)
{
    FastArray<Vector3> out;
    out.reserve(ring.size());
    for (const cgal::PointD& p : ring)
        out.push_back(Vector3(float(p.x), 0.0f, float(p.y)));
    return out;
}

// outlineOfRing into an outline that keeps its storage when it is large enough.
void setOutlineOfRing(FastArray<Vector3>& out, const cgal::RingD& ring)
{
    out.clear();
    out.reserve(ring.size());
    for (const cgal::PointD& p : ring)
        out.push_back(Vector3(float(p.x), 0.0f, float(p.y)));
}

double signedAreaOfOutline(const FastArray<Vector3>& pts)
{
    double a = 0;
    // The next corner's place is counted on, not divided out, for every edge.
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const Vector3& p = pts[i];
        const Vector3& q = pts[i + 1 == n ? 0 : i + 1];
        a += double(p.x) * q.z - double(q.x) * p.z;
    }
    return a / 2;
}

// Counter-clockwise in (x, z).
void normaliseLoopOrientation(FastArray<Vector3>& loop)
{
    if (signedAreaOfOutline(loop) < 0) {
        FastArray<Vector3> reversed;
        for (size_t i = loop.size(); i-- > 0;)
            reversed.push_back(loop[i]);
        loop = std::move(reversed);
    }
}

Vector2 planOf(const Vector3& p) { return Vector2(p.x, p.z); }

// The unit normal of the outline edge i that points away from the outline's inside.
Vector2 outwardNormal(const FastArray<Vector3>& outline, size_t i)
{
    const size_t n = outline.size();
    const Vector2 a = planOf(outline[i]), b = planOf(outline[(i + 1) % n]);
    Vector2 d = b - a;
    const float length = d.length();
    if (!(length > 0))
        return Vector2(0, 0);
    d = d / length;
    Vector2 normal(d.y, -d.x);
    const Vector2 probe = (a + b) * 0.5f + normal * 1e-3f;
    const float tolerance = 1e-6f;
    if (pointInPolygon2D(probe, outline, 1, &tolerance) == 1)
        normal = normal * -1.0f;
    return normal;
}

struct EdgeCrossing {
    Vector2 point;
    size_t edge = 0;
};

// Where the ray from `from` in the direction of `towards` leaves through the outline: the last
// proper hit of the first run of hit edges met when walking the edges from the first edge
// without a hit (backward for the entry side, forward for the exit side).
std::optional<EdgeCrossing> clipHoleEdgeToOutline(const FastArray<Vector3>& outline, const Vector2& from,
                                                  const Vector2& towards, bool backward)
{
    const size_t n = outline.size();
    Vector2 d = towards - from;
    const float length = d.length();
    if (n < 2 || !(length > 0))
        return std::nullopt;
    d = d / length;
    std::vector<float> hit(n, -1.0f);
    bool any = false;
    for (size_t e = 0; e < n; ++e) {
        const RayHit2D h = rayHitSegment2D(from, d, planOf(outline[e]), planOf(outline[(e + 1) % n]), 0.001f);
        if (h.kind == 1) {
            hit[e] = h.t;
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    size_t start = 0;
    while (start < n && hit[start] >= 0)
        ++start;
    if (start == n)
        start = 0;
    std::optional<EdgeCrossing> chosen;
    for (size_t step = 1; step <= n; ++step) {
        const size_t e = backward ? (start + n * step - step) % n : (start + step) % n;
        if (hit[e] >= 0)
            chosen = EdgeCrossing{from + d * hit[e], e};
        else if (chosen)
            break;
    }
    return chosen;
}

// The slab corner i moved to the meeting point of its two edges shifted outward by x.
Vector2 shiftedCorner(const FastArray<Vector3>& outline, size_t i, float x)
{
    const size_t n = outline.size();
    const size_t before = (i + n - 1) % n;
    const Vector2 n1 = outwardNormal(outline, before), n2 = outwardNormal(outline, i);
    const Vector2 p = planOf(outline[i]);
    const Vector2 a1 = planOf(outline[before]) + n1 * x, d1 = p - planOf(outline[before]);
    const Vector2 a2 = p + n2 * x, d2 = planOf(outline[(i + 1) % n]) - p;
    const float cross = d1.x * d2.y - d1.y * d2.x;
    if (std::fabs(cross) < 1e-12f)
        return p + n1 * x;
    const Vector2 w = a2 - a1;
    const float t = (w.x * d2.y - w.y * d2.x) / cross;
    return a1 + d1 * t;
}

// A strictly convex outline moved inward by `inward` (outward when negative): every edge shifted
// along its normal, each corner where its two shifted edges meet. While no edge shrinks away
// this is the skeleton's offset, without building a skeleton; false when the outline is not
// strictly convex or an edge would vanish or turn.
bool convexOffset(const FastArray<Vector3>& outline, double inward, cgal::RingD& out)
{
    // The plan ring without repeated points; an outline with a coordinate that is not finite
    // has none (as ringOfOutline gives it). The ring and the directions below are working
    // buffers the thread keeps from one outline to the next.
    thread_local cgal::RingD clean;
    clean.clear();
    clean.reserve(outline.size());
    for (const Vector3& v : outline) {
        if (!std::isfinite(v.x) || !std::isfinite(v.z))
            return false;
        const cgal::PointD p{double(v.x), double(v.z)};
        if (clean.empty() || !(clean.back() == p))
            clean.push_back(p);
    }
    while (clean.size() > 1 && clean.front() == clean.back())
        clean.pop_back();
    const size_t n = clean.size();
    if (n < 3)
        return false;
    // Each corner's neighbours are counted on, not divided out: a slab's pass after loading
    // takes every outline through here.
    const auto after = [n](size_t i) { return i + 1 == n ? 0 : i + 1; };
    double area = 0;
    for (size_t i = 0; i < n; ++i)
        area += clean[i].x * clean[after(i)].y - clean[after(i)].x * clean[i].y;
    if (!(std::fabs(area) > 1e-12))
        return false;
    const double turn = area > 0 ? 1.0 : -1.0;
    // The unit edge directions, x in the first half, y in the second.
    thread_local std::vector<double> directions;
    directions.resize(2 * n);
    double* const dx = directions.data();
    double* const dy = dx + n;
    for (size_t i = 0; i < n; ++i) {
        const double ex = clean[after(i)].x - clean[i].x, ey = clean[after(i)].y - clean[i].y;
        const double length = std::hypot(ex, ey);
        if (!(length > 1e-9))
            return false;
        dx[i] = ex / length, dy[i] = ey / length;
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t next = after(i);
        if (!(turn * (dx[i] * dy[next] - dy[i] * dx[next]) > 1e-9))
            return false;  // a reflex or straight corner
    }
    out.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        const size_t before = i == 0 ? n - 1 : i - 1;
        // Inward normals: left of the edges of a counter-clockwise loop, right of a clockwise one.
        const double n0x = -dy[before] * turn, n0y = dx[before] * turn;
        const double n1x = -dy[i] * turn, n1y = dx[i] * turn;
        const double ax = clean[i].x + n0x * inward, ay = clean[i].y + n0y * inward;
        const double bx = clean[i].x + n1x * inward, by = clean[i].y + n1y * inward;
        // a + s d0 = b + t d1
        const double cross = dx[before] * dy[i] - dy[before] * dx[i];
        const double s = ((bx - ax) * dy[i] - (by - ay) * dx[i]) / cross;
        out[i] = {ax + s * dx[before], ay + s * dy[before]};
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t next = after(i);
        const double ex = out[next].x - out[i].x, ey = out[next].y - out[i].y;
        if (!(ex * dx[i] + ey * dy[i] > 1e-9))
            return false;
    }
    return true;
}

}  // namespace

MultiLine SearchResult::outlineShape() const
{
    MultiLine shape;
    const FastArray<Vector3>& points = outline();
    if (points.empty())
        return shape;
    for (const Vector3& p : points)
        shape.addPoint(p, 0);
    shape.closeCurrentLine(true);
    return shape;
}

void SearchResult::setOutlinePoints(const VORN::FastArray<VORN::Vector3>& points)
{
    (editedOutline.empty() ? recognisedOutline : editedOutline) = points;
}

void SearchResult::markOutlineChanged()
{
    modelShapeDirty = true;
    labelsDirty = true;
}

void SearchResult::setOutlineOffset(float d, HoleCornerClasses* kept)
{
    if (recognisedOutline.size() <= 2 || d == outlineOffset)
        return;
    const float old = outlineOffset;
    outlineOffset = d;
    // A positive distance moves a counter-clockwise loop inward: -d shrinks it for d < 0 and
    // grows it for d > 0; a clockwise loop moves the other way.
    const double inward = signedAreaOfOutline(recognisedOutline) >= 0 ? -double(d) : double(d);
    // The convex offset goes to a ring the thread keeps: every slab of a pass takes that path.
    thread_local cgal::RingD convex;
    if (convexOffset(recognisedOutline, inward, convex)) {
        if (convex.size() < 3) {
            outlineOffset = old;
            return;
        }
        setOutlineOfRing(editedOutline, convex);
    } else {
        // signedOffset takes the loop either way round and moves it inward for a positive distance.
        std::vector<cgal::RingD> moved;
        if (cgal::signedOffset(ringOfOutline(recognisedOutline), inward, moved) != cgal::Status::Ok || moved.empty()
            || moved.front().size() < 3) {
            outlineOffset = old;
            return;
        }
        editedOutline = outlineOfRing(moved.front());
    }
    modelShapeDirty = true;
    extendEdgeHoles(d + 0.00001f, kept);
    cutEdgeHoles();
}

void SearchResult::resetOutline(HoleCornerClasses* kept)
{
    editedOutline.clear();
    outlineOffset = FLT_MAX;
    holeExtension = FLT_MAX;
    modelShapeDirty = true;
    const float e = slabEdgeDistance ? slabEdgeDistance(ownerFloor) : 0.01f;
    extendEdgeHoles(e + 0.00001f, kept);
    cutEdgeHoles();
}

namespace {
thread_local bool plainCornerTests = false;
}  // namespace

SearchResult::PlainCornerTests::PlainCornerTests() : previous_(plainCornerTests) { plainCornerTests = true; }
SearchResult::PlainCornerTests::~PlainCornerTests() { plainCornerTests = previous_; }
bool SearchResult::PlainCornerTests::active() { return plainCornerTests; }

void SearchResult::extendEdgeHoles(float x, HoleCornerClasses* kept)
{
    if (holes.empty() || x == holeExtension)
        return;
    holeExtension = x;
    const FastArray<Vector3>& slab = recognisedOutline;
    const size_t n = slab.size();
    constexpr float tolerance = 0.001f;
    static_assert(tolerance >= kPointTolerance, "the box answers for the point test from this tolerance on");
    // Most slabs are rectangles along the axes with their holes well inside: the box answers
    // for such corners, as the point test would.
    // Classes read back from `kept` need neither the box nor the test.
    const bool reading = kept && kept->taken;
    const AxisRectangleXZ box = n == 4 && !plainCornerTests && !reading ? axisRectangleOf(slab) : AxisRectangleXZ{};
    const auto classOf = [&](const Vector3& corner) {
        const Vector2 p = planOf(corner);
        return deepInsideAxisRectangle(p, box, &tolerance) ? 1 : pointInPolygon2D(p, slab, 1, &tolerance);
    };
    if (kept && !reading)
        kept->begin = kept->store->size();
    size_t cursor = kept ? kept->begin : 0;
    // The classes of one hole's corners, in a buffer the thread keeps.
    thread_local std::vector<int> where;
    for (const auto& link : holes) {
        const std::shared_ptr<SearchResult> hole = link.lock();
        if (!hole || hole->hidden)
            continue;
        const FastArray<Vector3>& corners = hole->recognisedOutline;
        const size_t m = corners.size();
        if (m == 0) {
            hole->edgeState = 0;
            continue;
        }
        where.assign(m, 0);
        int on = 0, out = 0;
        for (size_t i = 0; i < m; ++i) {
            if (reading)
                where[i] = (*kept->store)[cursor++];
            else
                where[i] = n >= 3 ? classOf(corners[i]) : -1;
            if (kept && !reading)
                kept->store->push_back(int8_t(where[i]));
            on += where[i] == 0;
            out += where[i] == -1;
        }
        if (out == 0 && on <= 1) {
            hole->edgeState = on == 1 ? 1 : 0;
            continue;
        }
        hole->edgeState = 2;
        // The first run of inside corners that follows a corner not inside. A hole without one
        // keeps its outline; the holes after it are still reshaped.
        size_t k = m;
        for (size_t i = 0; i < m; ++i)
            if (where[i] == 1 && where[(i + m - 1) % m] != 1) {
                k = i;
                break;
            }
        if (k == m || n < 3)
            continue;
        size_t l = k;
        while (where[(l + 1) % m] == 1 && (l + 1) % m != k)
            l = (l + 1) % m;
        const size_t c = (k + m - 1) % m, a = (l + 1) % m;
        const auto entry = clipHoleEdgeToOutline(slab, planOf(corners[k]), planOf(corners[c]), true);
        const auto exit = clipHoleEdgeToOutline(slab, planOf(corners[l]), planOf(corners[a]), false);
        if (!entry || !exit)
            continue;

        FastArray<Vector3> reshaped;
        const auto put = [&](const Vector2& p) { reshaped.push_back(Vector3(p.x, 0.0f, p.y)); };
        put(entry->point);
        for (size_t i = k;; i = (i + 1) % m) {
            put(planOf(corners[i]));
            if (i == l)
                break;
        }
        put(exit->point);
        put(exit->point + outwardNormal(slab, exit->edge) * x);
        // Slab corners between the exit and the entry edge, on the side the hole covers: walking
        // forward the corners after the exit edge up to the entry edge, backward the others.
        std::vector<size_t> forward, backward;
        for (size_t e = exit->edge; e != entry->edge; e = (e + 1) % n)
            forward.push_back((e + 1) % n);
        for (size_t e = exit->edge; e != entry->edge; e = (e + n - 1) % n)
            backward.push_back(e);
        const auto coveredByHole = [&](const std::vector<size_t>& list) {
            for (size_t i : list)
                if (pointInPolygon2D(planOf(slab[i]), corners, 1, &tolerance) == -1)
                    return false;
            return true;
        };
        const std::vector<size_t>* walk = &forward;
        if (!coveredByHole(forward) && coveredByHole(backward))
            walk = &backward;
        else if (coveredByHole(forward) == coveredByHole(backward) && backward.size() < forward.size())
            walk = &backward;
        for (size_t i : *walk)
            put(shiftedCorner(slab, i, x));
        put(entry->point + outwardNormal(slab, entry->edge) * x);

        removeCollinearPointsXZ(reshaped);
        normaliseLoopOrientation(reshaped);
        hole->editedOutline = std::move(reshaped);
        hole->modelShapeDirty = true;
    }
    if (kept)
        kept->taken = true;
}

void SearchResult::cutEdgeHoles()
{
    if (holes.empty())
        return;
    const FastArray<Vector3>& current = outline();
    if (current.size() < 3)
        return;
    // Most slabs have no edge hole: the holes are looked at before the outline's ring is made.
    std::vector<cgal::SetStep> steps;  // the outline's place first, then the holes
    for (const auto& link : holes) {
        const std::shared_ptr<SearchResult> hole = link.lock();
        if (!hole || hole->hidden || hole->edgeState != 2 || hole->outline().size() <= 2)
            continue;
        cgal::RingD ring = ringOfOutline(hole->outline());
        if (ring.size() < 3)
            continue;
        if (steps.empty())
            steps.emplace_back();
        steps.push_back({true, std::move(ring)});
    }
    if (steps.empty())
        return;
    steps.front() = {false, ringOfOutline(current)};
    if (steps.front().ring.size() < 3)
        return;
    // Rings are checked by the set (crossing or empty rings are skipped, as is a hole the
    // kernel fails on), so a damaged hole never reaches an unchecked precondition.
    std::vector<cgal::PolygonWithHolesD> pieces;
    cgal::runPolygonSet(steps, pieces);
    if (pieces.empty() || pieces.front().outer.size() < 3)
        return;
    editedOutline = outlineOfRing(pieces.front().outer);
    modelShapeDirty = true;
}

bool SearchResult::containsPoint(const Vector2& p) const
{
    const FastArray<Vector3>& current = outline();
    if (kind != kResultWall)
        return pointInPolygon2D(p, current, 1) != -1;
    int hits = pointInPolygon2D(p, current, 1) != -1 ? 1 : 0;
    for (const auto& link : holes)
        if (auto hole = link.lock(); hole && !hole->hidden && pointInPolygon2D(p, hole->outline(), 1) == 1)
            ++hits;
    return hits % 2 == 1;
}

}  // namespace zel
