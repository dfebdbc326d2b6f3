// The classification and clean-up routines that read SingleLine and MultiLine vertices: point in
// a line's chord polygon, in a line set by even-odd, tessellated circles, the enclosing outline
// of a line and the collinear clean-up of its vertices.
#include <algorithm>
#include <cmath>

#include "geometry/GroundPlaneRelations.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "vorn/core/Aabb.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Whether P lies so far outside the box of segment A-B that classifyPointToSegment2D with the
// tolerance (finite, not negative) cannot answer 0: farther than three tolerances, which keeps
// the ends and the perpendicular distance (at least the gap less one tolerance over the square
// root of two) above the tolerance, plus a margin for the rounding of coordinates this large.
// Coordinates too large to square safely, infinite or not a number never count as clear, nor
// does a segment too short to have a direction (the test then reads a zero direction, which
// puts every point of the right height on it).
bool clearOfSegment(const Vector2& p, const Vector2& a, const Vector2& b, float tol)
{
    const float limit = 1e15f;
    const float px = std::fabs(p.x), py = std::fabs(p.y), ax = std::fabs(a.x), ay = std::fabs(a.y);
    const float bx = std::fabs(b.x), by = std::fabs(b.y);
    if (!(px < limit && py < limit && ax < limit && ay < limit && bx < limit && by < limit)) return false;
    if (!(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)) >= 1e-30f)) return false;
    const float big = std::max(std::max(std::max(px, py), std::max(ax, ay)), std::max(bx, by));
    const float m = 3 * tol + 1e-5f * (1 + big);
    return p.x < std::min(a.x, b.x) - m || p.x > std::max(a.x, b.x) + m || p.y < std::min(a.y, b.y) - m ||
           p.y > std::max(a.y, b.y) + m;
}

// Walks the line's chords, closing edge first. Returns false on a boundary hit; otherwise adds
// the crossings above and below P. A chord whose box lies clear of P cannot be hit and skips the
// boundary test.
bool countChordCrossings(const Vector2& p, const SingleLine& line, const float* edgeTolerance, int& above, int& below)
{
    const auto& v = line.vertices;
    const size_t n = v.size();
    const float rangeTol = kPointTolerance;
    const float edgeTol = edgeTolerance ? *edgeTolerance : kPointTolerance;
    const bool canSkip = edgeTol >= 0 && edgeTol < 1e15f;
    for (size_t i = 0; i < n; ++i) {
        const SingleLine::Vertex& va = v[i == 0 ? n - 1 : i - 1];
        const Vector2 a(va.x, va.z);
        const Vector2 b(v[i].x, v[i].z);
        if (!(canSkip && clearOfSegment(p, a, b, edgeTol)) && classifyPointToSegment2D(p, a, b, edgeTolerance) == 0)
            return false;
        const int c = axisLineCrossing2D(p, a, b, 1, &rangeTol);
        if (c == 1) ++above;
        else if (c == -1) ++below;
    }
    return true;
}

}  // namespace

int pointInSingleLine2D(const Vector3& p, const SingleLine& line, const float* tolerance)
{
    if (line.vertices.empty()) return -1;
    int above = 0, below = 0;
    if (!countChordCrossings(planXZ(p), line, tolerance, above, below)) return 0;
    return (above % 2 == 1 && below % 2 == 1) ? 1 : -1;
}

namespace {

// The rectangle test over any list of points with x and z members (a line's vertices, plain
// points).
template <class Points>
AxisRectangleXZ axisRectangleOfPoints(const Points& v)
{
    AxisRectangleXZ r;
    if (v.size() != 4)
        return r;
    const float limit = 1e15f;
    for (const auto& p : v) {
        if (!(std::fabs(p.x) < limit && std::fabs(p.z) < limit))
            return r;
        r.magnitude = std::max(r.magnitude, std::max(std::fabs(p.x), std::fabs(p.z)));
    }
    // Chords 0-1 and 2-3 along one axis, 1-2 and 3-0 along the other.
    const auto alongX = [&](size_t i, size_t k) {
        return std::fabs(v[k].z - v[i].z) <= 1e-3f * std::fabs(v[k].x - v[i].x);
    };
    const auto alongZ = [&](size_t i, size_t k) {
        return std::fabs(v[k].x - v[i].x) <= 1e-3f * std::fabs(v[k].z - v[i].z);
    };
    size_t h0, h1, w0, w1;  // the first points of the two chords along x, of the two along z
    if (alongX(0, 1) && alongZ(1, 2) && alongX(2, 3) && alongZ(3, 0))
        h0 = 0, h1 = 2, w0 = 1, w1 = 3;
    else if (alongZ(0, 1) && alongX(1, 2) && alongZ(2, 3) && alongX(3, 0))
        h0 = 1, h1 = 3, w0 = 0, w1 = 2;
    else
        return r;
    const auto next = [](size_t i) { return (i + 1) % 4; };
    // The lower and the upper chord along x, the left and the right one along z.
    if (v[h0].z + v[next(h0)].z > v[h1].z + v[next(h1)].z)
        std::swap(h0, h1);
    if (v[w0].x + v[next(w0)].x > v[w1].x + v[next(w1)].x)
        std::swap(w0, w1);
    r.minZ = std::max(v[h0].z, v[next(h0)].z);
    r.maxZ = std::min(v[h1].z, v[next(h1)].z);
    r.minX = std::max(v[w0].x, v[next(w0)].x);
    r.maxX = std::min(v[w1].x, v[next(w1)].x);
    if (!(r.minX < r.maxX && r.minZ < r.maxZ))
        return r;
    // Each chord along x spans the box's width, each along z its depth: a vertical line through
    // the box meets both chords along x and neither along z.
    for (size_t h : {h0, h1})
        if (!(std::min(v[h].x, v[next(h)].x) <= r.minX && std::max(v[h].x, v[next(h)].x) >= r.maxX))
            return r;
    for (size_t w : {w0, w1})
        if (!(std::min(v[w].z, v[next(w)].z) <= r.minZ && std::max(v[w].z, v[next(w)].z) >= r.maxZ))
            return r;
    r.valid = true;
    return r;
}

}  // namespace

AxisRectangleXZ axisRectangleOf(const SingleLine& line) { return axisRectangleOfPoints(line.vertices); }

AxisRectangleXZ axisRectangleOf(const FastArray<Vector3>& points) { return axisRectangleOfPoints(points); }

bool deepInsideAxisRectangle(const Vector2& p, const AxisRectangleXZ& r, const float* tolerance)
{
    // Farther than the larger of the edge and range tolerances from every edge of the box, plus
    // a margin for the chords' slope and the rounding of coordinates this large: every chord then
    // lies beyond the edge tolerance, and the vertical line through p meets the two chords along
    // x inside their ends, one above p and one below, and the two along z not at all.
    const float tol = tolerance ? *tolerance : kPointTolerance;
    if (!r.valid || !(tol >= 0 && tol < 1e3f))
        return false;
    const float big = std::max(r.magnitude, std::max(std::fabs(p.x), std::fabs(p.y)));
    // Only while the range tolerance of the crossing test outlasts the rounding of coordinates
    // (beyond a few hundred, min - tolerance rounds back to min in floats, and a chord at the
    // height of its ends may then be missed).
    if (!(big < 256.0f))
        return false;
    const float m = 1.001f * std::max(tol, kPointTolerance) + 1e-5f * (1 + big);
    return p.x > r.minX + m && p.x < r.maxX - m && p.y > r.minZ + m && p.y < r.maxZ - m;
}

int pointInMultiLine2D(const Vector3& p, const MultiLine& lines)
{
    if (lines.lines.empty()) return -1;
    const float tol = kPointTolerance;
    int above = 0, below = 0;
    for (const SingleLine& line : lines.lines) {
        if (line.vertices.empty()) continue;
        if (!countChordCrossings(planXZ(p), line, &tol, above, below)) return 0;
    }
    return (above % 2 == 1 && below % 2 == 1) ? 1 : -1;
}

bool isCircularOutline(const FastArray<Vector3>& points, const SingleLine& line)
{
    const size_t n = points.size();
    if (n < 8) return false;
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (const SingleLine::Vertex& v : line.vertices) box.merge(v.position());
    const Vector2 c = planXZ(box.m_center);
    for (size_t i = 1; i < n; ++i) {
        const Vector2 r = (planXZ(points[i - 1]).midPoint(planXZ(points[i])) - c).normalisedCopy();
        const Vector2 h = (planXZ(points[i - 1]) - planXZ(points[i])).normalisedCopy();
        const float g = r.dotProduct(h);
        const bool pass = VORN::Math::RealEqual(g, 0, 0.0174f) || (VORN::Math::RealEqual(g, 0, 0.1274f) && n == 24);
        if (!pass) return false;
    }
    return true;
}

FastArray<Vector3> enclosingOutlineOfLine(const SingleLine& line)
{
    FastArray<Vector3> polygon;
    polygon.reserve(line.vertices.size());
    for (const SingleLine::Vertex& v : line.vertices) polygon.push_back(v.position());
    return enclosingOutlineXZ(polygon, 0.1f);
}

void removeCollinearVerticesXZ(SingleLine& line)
{
    FastArray<Vector3> polygon;
    polygon.reserve(line.vertices.size());
    for (const SingleLine::Vertex& v : line.vertices) polygon.push_back(v.position());
    removeCollinearPointsXZ(polygon);
    SingleLine::VertexList fresh;
    fresh.reserve(polygon.size());
    for (const Vector3& p : polygon) fresh.emplace_back(p, 0.f);
    line.vertices = std::move(fresh);
    line.markArcsStale();
}

}  // namespace zel
