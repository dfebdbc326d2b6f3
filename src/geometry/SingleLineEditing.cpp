// SingleLine editing: corner fillets, skeleton offsets of outlines, flattening with removal of
// collinear points, clean-up of open lines, recognition of tessellated circles and box picking.
#include "geometry/SingleLine.h"

#include <algorithm>
#include <cmath>

#include "geometry/cgal/StraightSkeletonOffset.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

// A point in the working plane; y holds whichever second coordinate the caller projects onto.
struct P2 {
    float x, y;
};

float length2(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

}  // namespace

// Rounds the corner where edges a -> b and c -> d meet, both directed towards the corner. Vertex b
// gives way to two tangent points joined by an arc. All tests come before the first change, so a
// rejected call leaves the line as it was.
void SingleLine::filletEdges(int a, int b, int c, int d, float r)
{
    const int n = int(vertices.size());
    if (a < 0 || b < 0 || c < 0 || d < 0 || a >= n || b >= n || c >= n || d >= n)
        return;
    // Edges that already share their corner need no work at zero radius, and an edge cannot be
    // filleted with itself.
    if ((b == d && r == 0) || (a == c && b == d))
        return;
    // Tells whether the line runs from a to b in index order, counting the step from the last
    // vertex to vertex 0 as forward. It decides which tangent point comes first.
    const bool forward = a < b || (b == 0 && a == n - 1);
    const Vector3 va = vertices[size_t(a)].position();
    const Vector3 vc = vertices[size_t(c)].position();
    const Vector3 d1 = (vertices[size_t(b)].position() - va).normalisedCopy();
    const Vector3 d2 = (vertices[size_t(d)].position() - vc).normalisedCopy();
    const Vector3 axis = d1.crossProduct(d2);
    if (axis.length() <= 4e-5f)
        return;  // parallel edges meet nowhere
    // Work in the plane of the two edges.
    const Quaternion Q = axis.getRotationTo(Vector3::UNIT_Z);
    const Vector3 r1 = Q * d1, r2 = Q * d2, p1 = Q * va, p2 = Q * vc;
    const float E = r1.y * r2.x - r2.y * r1.x;
    if (std::fabs(E) <= 4e-5f)
        return;
    // r1 and r2 are unit vectors, so t is the distance from p1 to the intersection X. A negative t
    // puts X behind the start of the first edge; the dot product below makes the same check for
    // the second.
    const float t = ((p2.y - p1.y) * r2.x - r2.y * (p2.x - p1.x)) / E;
    if (t < 0)
        return;
    const P2 X{p1.x + t * r1.x, p1.y + t * r1.y};
    if ((X.x - p2.x) * r2.x + (X.y - p2.y) * r2.y < 0)
        return;
    // The bisector points from the corner back between the two edges.
    float bx = -(r1.x + r2.x), by = -(r1.y + r2.y);
    const float bl = length2(bx, by);
    if (bl > 0) {
        bx /= bl;
        by /= bl;
    }
    // J is the distance from the corner to each tangent point, r divided by the tangent of half
    // the corner angle. At a right angle J equals r, so an edge starting 100 from the corner with
    // r = 20 gets its tangent point at K = 80.
    const float J = std::fabs((bx * r1.x + by * r1.y) * r / (r1.x * by - r1.y * bx));
    const float K = length2(X.x - p1.x, X.y - p1.y) - J;
    const float L = length2(X.x - p2.x, X.y - p2.y) - J;
    // Rotation keeps lengths, so K and L apply directly to the unrotated edges and the points need
    // no turning back.
    const Vector3 T1 = va + d1 * K;
    const Vector3 T2 = vc + d2 * L;

    vertices.insert(vertices.begin() + b, Vertex());
    const int m = n + 1;
    const int i1 = forward ? b % m : (b + 1) % m;
    const int i2 = forward ? (b + 1) % m : b % m;
    vertices[size_t(i1)].setPosition(T1);
    vertices[size_t(i2)].setPosition(T2);
    // The arc is the edge between the two tangent points, so its value goes on the later one.
    vertices[size_t(std::max(i1, i2))].arcValue = -r;
    markArcsStale();
}

// i and j are the ends of one edge, in either order, with the last vertex and vertex 0 counted as
// neighbours. The corner rounded is the lower index if it is above 0, vertex 0 for the pair 0 and
// 1, and the last vertex for the pair 0 and last. With two vertices the last branch passes the
// same edge twice, which filletEdges rejects.
void SingleLine::roundCorner(int i, int j, float r)
{
    const int n = int(vertices.size());
    if (i == j || i < 0 || j < 0 || i >= n || j >= n)
        return;
    const int lo = std::min(i, j), hi = std::max(i, j);
    const int last = n - 1;
    if (!(hi - lo == 1 || (lo == 0 && hi == last)))
        return;
    if (lo > 0)
        filletEdges(lo - 1, lo, hi, lo, r);
    else if (hi == 1 && hi != last)
        filletEdges(last, 0, 1, 0, r);
    else
        filletEdges(last - 1, last, 0, last, r);
}

void SingleLine::offsetOutline(float d)
{
    if (!closed || vertices.size() <= 2)
        return;
    // Only a negative d has an effect: -5 asks for an interior offset of 5, while zero, positive
    // and NaN values return here.
    const double distance = -double(d);
    if (!(distance > 0))
        return;
    cgal::RingD ring;
    ring.reserve(vertices.size());
    for (const Vertex& v : vertices)
        ring.push_back({double(v.x), double(v.z)});
    std::vector<cgal::RingD> pieces;
    cgal::interiorOffset(ring, distance, pieces);
    // The old vertices are cleared only after this test, so an offset without a result leaves the
    // outline unchanged.
    if (pieces.empty() || pieces.front().empty())
        return;
    vertices.clear();
    // Only the first piece is used, and its points are placed at y = 0.
    for (const cgal::PointD& p : pieces.front())
        vertices.emplace_back(Vector3(float(p.x), 0, float(p.y)));
    updateOrientation();
    markArcsStale();
}

// Mode 2 flattens onto the XY plane, any other value onto XZ. Each pass overwrites degenerate
// vertices with their predecessor and then drops the duplicates, until a pass removes nothing or
// fewer than three vertices are left. Three points in a line collapse to a single one.
void SingleLine::flattenAndRemoveCollinear(int planeMode)
{
    if (!closed)
        return;
    const bool xy = planeMode == 2;
    for (Vertex& v : vertices)
        (xy ? v.z : v.y) = 0;
    auto P = [xy](const Vertex& v) { return P2{v.x, xy ? v.y : v.z}; };
    // A vertex adds nothing when it coincides with a neighbour, its neighbours coincide, or it
    // lies on the line through them.
    auto degenerate = [&](const Vertex& prev, const Vertex& p, const Vertex& next) {
        const P2 a = P(prev), q = P(p), b = P(next);
        const float dn = length2(b.x - a.x, b.y - a.y);
        if (dn < 1e-5f || length2(q.x - a.x, q.y - a.y) < 1e-5f || length2(q.x - b.x, q.y - b.y) < 1e-5f)
            return true;
        const float ux = (b.x - a.x) / dn, uy = (b.y - a.y) / dn;
        // This is the distance from the line in length units, not an angle, so a spike reaching
        // beyond its neighbours along the same line goes too.
        return std::fabs(ux * (q.y - a.y) - uy * (q.x - a.x)) <= 1e-5f;
    };
    auto dist2 = [](const Vertex& a, const Vertex& b) { return a.position().squaredDistance(b.position()); };
    while (vertices.size() >= 3) {
        const size_t before = vertices.size();
        const size_t n = vertices.size();
        for (size_t i = 0; i < n; ++i) {
            const Vertex& prev = vertices[(i + n - 1) % n];
            const Vertex& next = vertices[(i + 1) % n];
            // For (0,0), (5,0), (10,0) the middle vertex becomes a second (0,0), which the
            // compaction below skips. Later vertices in the same pass already see the replaced
            // value.
            if (degenerate(prev, vertices[i], next))
                vertices[i] = Vertex(prev);
        }
        std::vector<Vertex> kept;
        kept.push_back(vertices[0]);
        for (size_t i = 1; i + 1 < n; ++i)
            if (dist2(vertices[i], kept.back()) > 1e-8f)
                kept.push_back(vertices[i]);
        // The last vertex is also compared with the first, because the outline closes there.
        if (dist2(vertices[n - 1], kept.back()) > 1e-8f && dist2(vertices[n - 1], kept.front()) > 1e-8f)
            kept.push_back(vertices[n - 1]);
        // Vertex 0 was kept unconditionally and may have new neighbours after the compaction, so
        // it is tested once more.
        if (kept.size() >= 3 && degenerate(kept.back(), kept[0], kept[1])) {
            kept[0] = kept.back();
            kept.pop_back();
        }
        vertices = std::move(kept);
        if (vertices.size() == before)
            break;
    }
    updateOrientation();
    markArcsStale();
}

namespace {

// True when no straight corner of the open chain is dropped by removeRedundantVerticesFirstForm:
// at each one both edges are longer than 1e-3 (squared 1e-6 and no overflow) and their dot
// product is at most 0. The first form drops a corner for an edge of at most 1e-4 or for unit
// edges whose dot product is at least 0.999; with a dot product of the edges of at most 0 the
// rounding of that unit dot product leaves it within a few float epsilons of 0. Anything else
// (NaN included) answers false.
bool straightCornersAllKept(const SingleLine::VertexList& vertices)
{
    for (size_t i = 1; i + 1 < vertices.size(); ++i) {
        const SingleLine::Vertex &before = vertices[i - 1], &corner = vertices[i], &after = vertices[i + 1];
        // Must match the skip in the first form, or the shortcut would judge a different set of
        // corners.
        if (corner.arcValue != 0 || after.arcValue != 0)
            continue;
        // The edge vectors as the first form works them out.
        const Vector3 a = before.position() - corner.position(), b = after.position() - corner.position();
        const float sa = a.x * a.x + a.y * a.y + a.z * a.z;
        const float sb = b.x * b.x + b.y * b.y + b.z * b.z;
        // A corner sharper than a right angle fails even if the first form would keep it; that
        // only sends the line through the full pass.
        if (!(sa >= 1e-6f && sa <= 1e30f && sb >= 1e-6f && sb <= 1e30f && a.dotProduct(b) <= 0.0f))
            return false;
    }
    return true;
}

}  // namespace

void SingleLine::removeRedundantVertices()
{
    // A single vertex has no corners and would pass the check, yet the first form clears such a
    // line, so it is excluded here.
    if (!closed && vertices.size() != 1 && straightCornersAllKept(vertices))
        return;
    removeRedundantVerticesFirstForm();
}

// Unlike removeStraightVertices this keeps vertices on a straight run and removes folds, where the
// line turns back on itself.
void SingleLine::removeRedundantVerticesFirstForm()
{
    if (closed)
        return;
    if (vertices.size() == 1) {
        vertices.clear();
        return;
    }
    bool changed = false;
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t i = 1; i + 1 < vertices.size(); ++i) {
            if (vertices[i].arcValue != 0 || vertices[i + 1].arcValue != 0)
                continue;
            const Vector3 q = vertices[i].position();
            const Vector3 a = vertices[i - 1].position() - q;
            const Vector3 b = vertices[i + 1].position() - q;
            const float la = a.length(), lb = b.length();
            if (la <= 1e-4f) {
                vertices.erase(vertices.begin() + long(i));
                // For x positions 0, 10, 4 the fold is at 10 with la = 10 and lb = 6, so the 4 is
                // dropped and the line still reaches from 0 to 10.
                removed = true;
            } else if (lb > 1e-4f && (a / la).dotProduct(b / lb) >= 0.999f) {
                // folds back at q: drop the nearer end
                vertices.erase(vertices.begin() + long(lb > la ? i - 1 : i + 1));
                removed = true;
            }
            if (removed) {
                changed = true;
                break;
            }
        }
    }
    if (changed)
        markArcsStale();
}

// Replaces a tessellated circle in the XZ plane by four quarter arcs. The centre is taken from the
// bounding box, and a failed edge test leaves the vertices untouched.
void SingleLine::convertToCircle()
{
    const size_t n = vertices.size();
    if (n < 12 || isCircle)
        return;
    float minX = vertices[0].x, maxX = minX, minZ = vertices[0].z, maxZ = minZ;
    for (const Vertex& v : vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
    const float hx = (maxX - minX) / 2, hz = (maxZ - minZ) / 2;
    isCircle = true;
    // Every edge of a tessellated circle is perpendicular to the radius through its middle.
    for (size_t i = 1; i < n; ++i) {
        const Vertex& s = vertices[i - 1];
        const Vertex& e = vertices[i];
        float tx = e.x - s.x, tz = e.z - s.z;
        const float tl = length2(tx, tz);
        float mx = (s.x + e.x) / 2 - cx, mz = (s.z + e.z) / 2 - cz;
        const float ml = length2(mx, mz);
        if (tl > 0) { tx /= tl; tz /= tl; }
        if (ml > 0) { mx /= ml; mz /= ml; }
        const float dev = std::fabs(tx * mx + tz * mz);
        // dev is the sine of the deviation from a right angle: 0.0174 is about 1 degree, and
        // 0.1274, allowed only for 24 vertices, about 7.3. A zero-length edge gives 0 and passes;
        // NaN fails.
        if (!(dev <= 0.0174f || (dev <= 0.1274f && n == 24))) {
            isCircle = false;
            return;
        }
    }
    vertices.clear();
    closed = false;
    isCircle = true;
    // The larger half extent is rounded to three decimals, so 12.3456 becomes 12.346.
    const float r = std::round(std::max(hx, hz) * 1000) * 0.001f;
    addPoint({cx - r, 0, cz}, -r);
    addPoint({cx, 0, cz - r}, -r);
    addPoint({cx + r, 0, cz}, -r);
    addPoint({cx, 0, cz + r}, -r);
    closed = true;
    markArcsStale();
}

// Appends a copy of this line at the first edge that hits the box, so one call adds it at most
// once. Arcs are tested by their end points alone.
void SingleLine::collectIfInBox(SingleLineList& out, const Vector3& lo, const Vector3& hi) const
{
    const size_t n = vertices.size();
    if (n < 2)
        return;
    auto within = [&](const Vector3& p, int axis) { return p[size_t(axis)] >= lo[size_t(axis)] && p[size_t(axis)] <= hi[size_t(axis)]; };
    auto inside = [&](const Vector3& p) { return within(p, 0) && within(p, 1) && within(p, 2); };
    // (covered axis, tested axes)
    static constexpr int kAxes[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
    for (size_t k = 0; k + 1 < n; ++k) {
        const Vector3 A = vertices[k].position();
        const Vector3 B = vertices[k + 1].position();
        bool hit = inside(A) || inside(B);
        for (const auto& axes : kAxes) {
            if (hit)
                break;
            const size_t c = size_t(axes[0]);
            // Catches an edge that passes through with both ends outside: in a box from 0 to 10 on
            // each axis, (-5,5,5) to (15,5,5) covers x, and y and z are in range.
            const bool covers = std::min(A[c], B[c]) <= lo[c] && std::max(A[c], B[c]) >= hi[c];
            hit = covers && (within(A, axes[1]) || within(B, axes[1])) && (within(A, axes[2]) || within(B, axes[2]));
        }
        if (hit) {
            out.push_back(*this);
            return;
        }
    }
}

}  // namespace zel
