/*
 * Keeps an indexed polygon mesh and the lists derived from it. Positions and the index loops of
 * the polygons are the source; edges, triangles, trianglePolygons and polygonNormals are computed
 * from them. weldVertices and removeUnusedVertices renumber the loops and empty the derived lists
 * when they change something, so updatePolygonNormals must follow before those lists are read. The
 * plane and point searches work from the normal stored in each polygon and from the positions, not
 * from the derived lists.
 */
#include "geometry/MoveableMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "geometry/PlaneClassification.h"

namespace zel {

using VORN::Aabb;
using VORN::FastArray;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

// Every list is allocated here, which is why the other methods dereference them without a null
// check.
MoveableMesh::MoveableMesh()
    : bounds(Aabb::BOX_NULL),
      positions(std::make_shared<Positions>()),
      edges(std::make_shared<FastArray<int>>()),
      polygonNormals(std::make_shared<Positions>()),
      triangles(std::make_shared<FastArray<int>>()),
      trianglePolygons(std::make_shared<FastArray<int>>()),
      polygons(std::make_shared<FastArray<PolygonData>>())
{
}

// A query still held from buildSolidQuery is destroyed with the mesh.
MoveableMesh::~MoveableMesh() { releaseSolidQuery(); }

// Empties the lists but keeps the list objects, so another holder of one of these shared pointers
// sees it emptied too.
void MoveableMesh::clear()
{
    positions->clear();
    edges->clear();
    polygonNormals->clear();
    triangles->clear();
    trianglePolygons->clear();
    polygons->clear();
    bounds = Aabb::BOX_NULL;
}

MoveableMesh& MoveableMesh::assign(const MoveableMesh& other)
{
    if (&other == this) return *this;
    // Contents are copied into this mesh's own lists; the pointers are not shared, so later edits
    // of one mesh do not reach the other.
    bounds = other.bounds;
    *positions = *other.positions;
    *edges = *other.edges;
    *triangles = *other.triangles;
    *trianglePolygons = *other.trianglePolygons;
    *polygonNormals = *other.polygonNormals;
    *polygons = *other.polygons;
    return *this;
}

void MoveableMesh::computeBounds()
{
    // Without positions the old box stays, which for a new mesh is the null box.
    if (positions->empty()) return;
    Vector3 lo = (*positions)[0], hi = lo;
    for (const Vector3& p : *positions) {
        lo.makeFloor(p);
        hi.makeCeil(p);
    }
    bounds = Aabb::newFromExtents(lo, hi);
}

void MoveableMesh::append(const MoveableMesh& other, const Matrix4* transform)
{
    const Positions& op = *other.positions;
    const FastArray<PolygonData>& opoly = *other.polygons;
    if (op.empty() || opoly.empty()) return;
    // Sizes before the append are the offsets for the incoming indices. With 8 positions and 6
    // normals already here, incoming vertex 3 becomes 11 and incoming triangle owner 2 becomes 8.
    // The owner offset counts normals, so it relies on one normal per polygon, as
    // updatePolygonNormals leaves them.
    const int p0 = int(positions->size());
    const int n0 = int(polygonNormals->size());
    const size_t e0 = edges->size(), t0 = triangles->size(), tp0 = trianglePolygons->size();

    positions->reserveMore(op.size());
    for (const Vector3& v : op) positions->push_back(transform ? *transform * v : v);

    polygons->reserve(polygons->size() + opoly.size());
    for (const PolygonData& src : opoly) {
        PolygonData copy = src;
        for (FastArray<int>& loop : copy.loops)
            for (int& i : loop) i += p0;
        for (int& i : copy.triangles) i += p0;
        // The indices are already shifted, so this needs the new positions to be in the list,
        // which is why they are appended first.
        if (copy.triangles.empty()) copy.triangulate(*positions);
        polygons->push_back(std::move(copy));
    }

    edges->append(other.edges->begin(), other.edges->end());
    for (size_t i = e0; i < edges->size(); ++i) (*edges)[i] += p0;
    const size_t pn0 = polygonNormals->size();
    polygonNormals->append(other.polygonNormals->begin(), other.polygonNormals->end());
    if (transform) {
        // Normals are directions, so they take the rotation alone; the translation in the matrix
        // must not move them.
        const Quaternion r = transform->extractQuaternion();
        for (size_t i = pn0; i < polygonNormals->size(); ++i) (*polygonNormals)[i] = r * (*polygonNormals)[i];
    }
    trianglePolygons->append(other.trianglePolygons->begin(), other.trianglePolygons->end());
    for (size_t i = tp0; i < trianglePolygons->size(); ++i) (*trianglePolygons)[i] += n0;
    triangles->append(other.triangles->begin(), other.triangles->end());
    for (size_t i = t0; i < triangles->size(); ++i) (*triangles)[i] += p0;

    if (other.bounds.isNull()) return;
    Vector3 lo = other.bounds.getMinimum(), hi = other.bounds.getMaximum();
    if (transform) {
        Vector3 tlo(3.4028235e38f, 3.4028235e38f, 3.4028235e38f), thi = -tlo;
        // The bits of c choose the corner: c = 5 (binary 101) is hi.x, lo.y, hi.z. The eight moved
        // corners are boxed again, so under rotation the result encloses the mesh but can be
        // larger than its tight box.
        for (int c = 0; c < 8; ++c) {
            const Vector3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            const Vector3 t = transform->transformAffine(corner);
            tlo.makeFloor(t);
            thi.makeCeil(t);
        }
        lo = tlo;
        hi = thi;
    }
    bounds.merge(Aabb::newFromExtents(lo, hi));
}

namespace {

// Cell of a coordinate for the weld's hash. Cells are 2.5e-4 wide, so two coordinates within
// the weld tolerance (1e-4, a hair more after float rounding) fall in one cell or in two
// neighbours, and a point's partner lies on the side of its cell it is nearer to. The index is
// clamped (a monotone map keeps that true); such far coordinates weld only when equal anyway.
struct WeldCell {
    int64_t index;
    int64_t neighbour;  // -1 or +1: the other cell a partner may lie in
};

WeldCell weldCell(float v)
{
    const double scaled = double(v) / 2.5e-4;
    const double cell = std::floor(scaled);
    // Below the int64 maximum of about 9.2e18, so the cast is defined and adding the neighbour
    // step cannot overflow.
    const double limit = 4e18;
    WeldCell c;
    c.index = int64_t(std::clamp(cell, -limit, limit));
    // The tolerance is 0.4 of a cell. For v = 0.00055, scaled is 2.2: partners lie between 1.8 and
    // 2.6, so in cell 2 or in cell 1, and the neighbour is -1.
    c.neighbour = scaled - cell < 0.5 ? -1 : 1;
    return c;
}

// Unsigned arithmetic wraps, so negative cell indices are fine. Two cells that happen to share a
// key only share a list; the coordinate test in weldVertices still decides.
uint64_t weldKey(int64_t x, int64_t y, int64_t z)
{
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

// Only representatives are compared, so closeness does not chain. With x at 0, 0.00008 and
// 0.00016, the second joins the first, but the third is 0.00016 from that representative and
// becomes one itself, although it is near the second. The positions stay in the list; welded ones
// merely lose their references, and removeUnusedVertices can drop them.
void MoveableMesh::weldVertices()
{
    // Each position joins the first earlier representative (a position that joined none) within
    // 1e-4 per coordinate. Representatives are found through a hash of their cells; a cell's
    // list keeps them in index order, so the first one that matches is the earliest, as a scan
    // of all representatives in order would find.
    const Positions& p = *positions;
    struct CellList {
        int first, last;
    };
    std::unordered_map<uint64_t, CellList> cells;  // cell key -> its representatives
    cells.reserve(p.size());
    std::vector<int> nextInCell(p.size(), -1);       // representative -> the next one of its key
    std::vector<int> target(p.size(), -1);
    bool any = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector3& v = p[i];
        // Non-finite coordinates never pass the tolerance test: always a representative.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
        const WeldCell cx = weldCell(v.x), cy = weldCell(v.y), cz = weldCell(v.z);
        int found = -1;
        uint64_t keys[8];
        // Each bit of k picks the own or the neighbouring cell on one axis, giving the eight cells
        // that can hold a partner. keys[0] is the point's own cell.
        for (int k = 0; k < 8; ++k)
            keys[k] = weldKey(cx.index + ((k & 1) ? cx.neighbour : 0), cy.index + ((k & 2) ? cy.neighbour : 0),
                              cz.index + ((k & 4) ? cz.neighbour : 0));
        for (uint64_t key : keys) {
            const auto it = cells.find(key);
            if (it == cells.end()) continue;
            // The list ascends, so the walk can stop once r is no longer below the best match from
            // an earlier key.
            for (int r = it->second.first; r >= 0 && (found < 0 || r < found); r = nextInCell[size_t(r)]) {
                const Vector3& q = p[size_t(r)];
                if (std::fabs(q.x - v.x) <= 1e-4f && std::fabs(q.y - v.y) <= 1e-4f &&
                    std::fabs(q.z - v.z) <= 1e-4f) {
                    found = r;
                    break;
                }
            }
        }
        if (found >= 0) {
            target[i] = found;
            any = true;
        } else {
            // A representative is filed under its own cell only; searching points do the looking
            // into neighbours.
            const auto [it, added] = cells.try_emplace(keys[0], CellList{int(i), int(i)});
            if (!added) {
                nextInCell[size_t(it->second.last)] = int(i);
                it->second.last = int(i);
            }
        }
    }
    // Nothing welded: loops and derived lists still agree and are kept.
    if (!any) return;
    for (PolygonData& poly : *polygons) {
        bool changed = false;
        for (FastArray<int>& loop : poly.loops)
            for (int& i : loop)
                if (i >= 0 && size_t(i) < target.size() && target[size_t(i)] >= 0) {
                    // A target is always a representative, which has no target itself, so one
                    // lookup is enough.
                    i = target[size_t(i)];
                    changed = true;
                }
        poly.triangles.clear();
        if (changed) poly.updateCentroidAndNormal(p);
    }
    edges->clear();
    polygonNormals->clear();
    triangles->clear();
    trianglePolygons->clear();
}

// Fills the gaps with used vertices from the end, so the vertex order is not kept. With 6
// positions where 1 and 4 are unused, 5 moves to 1, the end marker then drops past 4 to 3, and the
// list is cut to 4. Use is counted from the loops alone; a mesh without polygons loses all its
// positions.
void MoveableMesh::removeUnusedVertices()
{
    Positions& p = *positions;
    std::vector<int> uses(p.size(), 0);
    for (const PolygonData& poly : *polygons)
        for (const FastArray<int>& loop : poly.loops)
            for (int i : loop)
                if (i >= 0 && size_t(i) < uses.size()) ++uses[size_t(i)];
    std::vector<int> unused;
    for (size_t i = 0; i < uses.size(); ++i)
        if (uses[i] == 0) unused.push_back(int(i));
    if (unused.empty()) return;
    std::vector<int> moved(p.size(), -1);
    int last = int(p.size()) - 1;
    for (int u : unused) {
        while (last >= 0 && uses[size_t(last)] == 0) --last;
        if (u < last) {
            std::swap(p[size_t(u)], p[size_t(last)]);
            // The counts move with the positions, so the vacated end slot now reads as unused.
            std::swap(uses[size_t(u)], uses[size_t(last)]);
            moved[size_t(last)] = u;
            --last;
        }
    }
    p.resize(p.size() - unused.size());
    for (PolygonData& poly : *polygons) {
        for (FastArray<int>& loop : poly.loops)
            for (int& i : loop)
                if (i >= 0 && size_t(i) < moved.size() && moved[size_t(i)] >= 0) i = moved[size_t(i)];
        poly.triangles.clear();
    }
    edges->clear();
    polygonNormals->clear();
    triangles->clear();
    trianglePolygons->clear();
}

// Rebuilds the derived lists from the loops. Entry k of polygonNormals belongs to polygon k, an
// order orientPolygonsOutwardTelling depends on.
void MoveableMesh::updatePolygonNormals()
{
    for (PolygonData& poly : *polygons) poly.updateCentroidAndNormal(*positions);
    for (PolygonData& poly : *polygons) poly.triangulate(*positions);
    polygonNormals->clear();
    polygonNormals->reserve(polygons->size());
    triangles->clear();
    trianglePolygons->clear();
    for (size_t k = 0; k < polygons->size(); ++k) {
        const PolygonData& poly = (*polygons)[k];
        polygonNormals->push_back(poly.normal);
        triangles->append(poly.triangles.begin(), poly.triangles.end());
        // One owner per triangle index, so three per triangle: trianglePolygons runs parallel to
        // triangles and both can be read at the same offset.
        for (size_t t = 0; t < poly.triangles.size(); ++t) trianglePolygons->push_back(int(k));
    }
    buildEdgeList();
}

namespace {

// Sorts the keys ascending: least significant byte first, each pass stable, the bytes that
// every key shares skipped (index pairs below 65536 take four passes). A few keys go through
// std::sort.
void sortEdgeKeys(std::vector<uint64_t>& keys)
{
    if (keys.size() < 64) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    uint64_t any = 0, all = ~uint64_t(0);
    for (uint64_t k : keys) {
        any |= k;
        all &= k;
    }
    // A bit is set here when at least two keys differ in it; a zero byte means a pass would change
    // nothing.
    const uint64_t differing = any ^ all;
    std::vector<uint64_t> other(keys.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differing >> shift) & 0xffu) == 0) continue;
        size_t start[256] = {};
        for (uint64_t k : keys) ++start[(k >> shift) & 0xffu];
        size_t at = 0;
        // Turns the counts into start offsets: counts 2, 0, 3 become 0, 2, 2.
        for (size_t& s : start) {
            const size_t count = s;
            s = at;
            at += count;
        }
        // Going through the keys in order keeps equal bytes in their earlier order, without which
        // the work of the previous passes would be lost.
        for (uint64_t k : keys) other[start[(k >> shift) & 0xffu]++] = k;
        keys.swap(other);
    }
}

}  // namespace

// Both settings of bySort give the same list, only by a different sort.
void MoveableMesh::buildEdgeList(bool bySort)
{
    // Larger index in the high word: the sort orders edges by their larger, then smaller index.
    std::vector<uint64_t> keys;
    if (!bySort) {
        size_t count = 0;
        for (const PolygonData& poly : *polygons)
            for (const FastArray<int>& loop : poly.loops) count += loop.size();
        keys.reserve(count);
    }
    for (const PolygonData& poly : *polygons)
        for (const FastArray<int>& loop : poly.loops) {
            if (loop.empty()) continue;
            // Starting from the last index adds the edge that closes the loop.
            int prev = loop.back();
            for (int cur : loop) {
                // Smaller index first, so both directions of an edge give one key: 7 to 3 and 3 to
                // 7 both become 3 | 7 << 32, and unique leaves a shared edge once. Edge (3,7)
                // sorts before (1,8).
                const uint64_t lo = uint32_t(std::min(prev, cur)), hi = uint32_t(std::max(prev, cur));
                keys.push_back(lo | (hi << 32));
                prev = cur;
            }
        }
    if (bySort)
        std::sort(keys.begin(), keys.end());
    else
        sortEdgeKeys(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    edges->clear();
    edges->reserve(keys.size() * 2);
    for (uint64_t k : keys) {
        edges->push_back(int(uint32_t(k & 0xffffffffu)));
        edges->push_back(int(uint32_t(k >> 32)));
    }
}

std::vector<int> MoveableMesh::findPolygonsOnPlane(const Vector3& point, const Vector3& direction,
                                                   float distance) const
{
    std::vector<int> out;
    for (size_t k = 0; k < polygons->size(); ++k) {
        const PolygonData& poly = (*polygons)[k];
        // A near-zero normal has to be dropped here, since its cross product with any direction
        // would pass the parallel test below.
        if (poly.normal.squaredLength() < 1e-6f || poly.loops.empty() || poly.loops[0].empty()) continue;
        // Opposite directions pass as well. For unit vectors the limit is a sine of about 0.0003;
        // a shorter direction loosens it.
        if (direction.crossProduct(poly.normal).squaredLength() >= 1e-7f) continue;
        const Vector3& origin = (*positions)[size_t(poly.loops[0][0])];
        const float signedDistance = poly.normal.dotProduct(point) - poly.normal.dotProduct(origin);
        // Planes on either side count: with the point at z = 0 and distance 0.5, horizontal
        // polygons at z = 0.5 and z = -0.5 both match.
        if (std::fabs(std::fabs(signedDistance) - distance) <= 1e-4f) out.push_back(int(k));
    }
    return out;
}

// Turns the scene so that the direction lies along Z and tests the outlines in x and y. The lowest
// matching polygon index wins, or -1 if there is none.
int MoveableMesh::findPolygonContainingPoint(const Vector3& point, const Vector3& direction, float distance) const
{
    const std::vector<int> candidates = findPolygonsOnPlane(point, direction, distance);
    // A direction along -Z needs no rotation either, as x and y alone are compared.
    const bool alongZ = (std::fabs(direction.x) <= 0.001f && std::fabs(direction.y) <= 0.001f &&
                         (std::fabs(direction.z - 1) <= 0.001f || std::fabs(direction.z + 1) <= 0.001f));
    const Quaternion q = alongZ ? Quaternion::IDENTITY : direction.getRotationTo(Vector3::UNIT_Z);
    const Vector3 rp = alongZ ? point : q * point;
    for (int k : candidates) {
        const PolygonData& poly = (*polygons)[size_t(k)];
        FastArray<Vector3> outline;
        outline.reserve(poly.loops[0].size());
        // Only the first loop is tested, so further loops do not exclude a point.
        // findPolygonsOnPlane has already dropped polygons where it is missing or empty.
        for (int i : poly.loops[0]) {
            const Vector3& p = (*positions)[size_t(i)];
            outline.push_back(alongZ ? p : q * p);
        }
        if (pointInPolygon2D(Vector2(rp.x, rp.y), outline, 0) >= 0) return k;
    }
    return -1;
}

}  // namespace zel
