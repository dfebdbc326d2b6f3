/*
 * Builds the surface of sections swept along a path. Each section is flattened to 2D loops, placed
 * as a ring of vertices at every tessellated path point through the frames of computeSweepFrames,
 * and joined to the ring before it. Loops with different point counts are paired by
 * matchLoopPoints. All rings are in the position array before the first side face is made, because
 * faces refer to vertices by ring offset; finished polygons are then merged where coplanar.
 * Reading a section also updates its cached state, so the callers' sections are changed.
 */
#include "geometry/SweptMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "geometry/OutlineCleanup.h"
#include "geometry/SweepFrames.h"

namespace zel {

using VORN::FastArray;
using VORN::Matrix3;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// pointTotal counts the points before collinear ones are dropped, so it serves for reserving
// memory and not as the number of vertices.
struct SectionLoops {
    std::vector<std::vector<Vector2>> loops;
    int pointTotal = 0;
};

// Arc caches are built before the tessellation is asked for. Each line's own orientation turns its
// points into the section plane, after which z is dropped.
SectionLoops makeSectionLoops(MultiLine& section, int segments)
{
    SectionLoops out;
    for (SingleLine& line : section.lines) {
        line.buildArcCaches();
        const std::vector<Vector3> raw = line.getTessellatedPoints(segments);
        out.pointTotal += int(raw.size());
        const bool rotate = !(line.orientation == Quaternion::IDENTITY);
        FastArray<Vector2> pts;
        pts.reserve(raw.size());
        for (const Vector3& p : raw) {
            const Vector3 r = rotate ? line.orientation * p : p;
            pts.push_back(Vector2(r.x, r.y));
        }
        removeCollinearPoints2D(pts, 4e-5f);
        out.loops.emplace_back(pts.begin(), pts.end());
    }
    return out;
}

// One placed copy of a section. section points into a vector that must not grow while rings exist,
// and first is the index of the ring's first vertex in the mesh.
struct Ring {
    const SectionLoops* section;
    int first;
    std::vector<int> offsets;  // loop start offsets
};

// Relies on the vertices having been added loop after loop in the same order. With first = 100 and
// loops of 4 and 3 points, the offsets are 100 and 104.
void computeOffsets(Ring& ring)
{
    ring.offsets.clear();
    int at = ring.first;
    for (const auto& loop : ring.section->loops) {
        ring.offsets.push_back(at);
        at += int(loop.size());
    }
}

void addLoopPolygon(MoveableMesh& mesh, std::initializer_list<int> indices)
{
    PolygonData poly;
    poly.loops.emplace_back(indices);
    mesh.polygons->push_back(std::move(poly));
}

// An empty loop leaves lo above hi, so its extent comes out negative and never counts as the
// larger one.
void loopBox(const std::vector<Vector2>& loop, Vector2& lo, Vector2& hi)
{
    lo = Vector2(3.4028235e38f, 3.4028235e38f);
    hi = Vector2(-3.4028235e38f, -3.4028235e38f);
    for (const Vector2& p : loop) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
}

// Loops of equal size face point for point: each side is the quad of points k - 1 and k of both
// (matchLoopPoints' identity, taken without building it); equalThroughMatch builds and reads the
// identity map (the first form).
void buildSideFaces(MoveableMesh& mesh, const Ring& prev, const Ring& cur, bool coincident, bool equalThroughMatch)
{
    const auto& pl = prev.section->loops;
    const auto& cl = cur.section->loops;
    // Two rings at the same place have no side between them, only a step in size. A single polygon
    // takes the loops of both, the larger ring's first.
    if (coincident) {
        if (pl.empty() || cl.empty()) return;
        Vector2 plo, phi, clo, chi;
        loopBox(pl[0], plo, phi);
        loopBox(cl[0], clo, chi);
        // The section box is flat, so its third extent never decides.
        const bool curLarger = (chi.x - clo.x) > (phi.x - plo.x) || (chi.y - clo.y) > (phi.y - plo.y);
        const Ring& larger = curLarger ? cur : prev;
        const Ring& smaller = curLarger ? prev : cur;
        PolygonData poly;
        for (const Ring* r : {&larger, &smaller})
            for (size_t l = 0; l < r->section->loops.size(); ++l) {
                FastArray<int> loop;
                for (size_t k = 0; k < r->section->loops[l].size(); ++k) loop.push_back(r->offsets[l] + int(k));
                poly.loops.push_back(std::move(loop));
            }
        mesh.polygons->push_back(std::move(poly));
        return;
    }
    // Loops are paired by position in their sections; loops beyond the shorter list get no side
    // faces.
    const size_t pairs = std::min(pl.size(), cl.size());
    for (size_t l = 0; l < pairs; ++l) {
        // U is the loop with fewer points, so that one U point can take several S points. The
        // order of indices below depends on this choice, to keep the faces' winding the same
        // either way.
        bool uIsPrev;
        if (pl[l].size() != cl[l].size())
            uIsPrev = pl[l].size() < cl[l].size();
        else
            uIsPrev = cl.size() >= pl.size();
        const std::vector<Vector2>& U = uIsPrev ? pl[l] : cl[l];
        const std::vector<Vector2>& S = uIsPrev ? cl[l] : pl[l];
        const int u0 = uIsPrev ? prev.offsets[l] : cur.offsets[l];
        const int s0 = uIsPrev ? cur.offsets[l] : prev.offsets[l];
        if (!equalThroughMatch && U.size() == S.size()) {
            const int count = int(U.size());
            for (int k = 0; k < count; ++k) {
                // Point 0 is joined to the last one, which closes the loop. With 4 points, prev at
                // 100 and cur at 104, the first quad is 100, 103, 107, 104.
                const int kp = k == 0 ? count - 1 : k - 1;
                if (uIsPrev)
                    addLoopPolygon(mesh, {u0 + k, u0 + kp, s0 + kp, s0 + k});
                else
                    addLoopPolygon(mesh, {s0 + k, s0 + kp, u0 + kp, u0 + k});
            }
            continue;
        }
        const std::map<int, std::vector<int>> corr = matchLoopPoints(U, S);
        if (corr.empty()) continue;
        // Starts at the last entry, so that the first quad closes the loop.
        auto prevEntry = std::prev(corr.end());
        for (auto it = corr.begin(); it != corr.end(); prevEntry = it, ++it) {
            const int k = it->first, kp = prevEntry->first;
            const std::vector<int>& L = it->second;
            const std::vector<int>& Lp = prevEntry->second;
            // The quad spans from the last S point of the previous U point to the first S point of
            // this one; the triangles after it fan out from this U point over the rest of its
            // list. Together they use each S edge once, provided the lists are in loop order.
            if (uIsPrev)
                addLoopPolygon(mesh, {u0 + k, u0 + kp, s0 + Lp.back(), s0 + L.front()});
            else
                addLoopPolygon(mesh, {s0 + L.front(), s0 + Lp.back(), u0 + kp, u0 + k});
            for (size_t j = 1; j < L.size(); ++j) {
                if (uIsPrev)
                    addLoopPolygon(mesh, {u0 + k, s0 + L[j - 1], s0 + L[j]});
                else
                    addLoopPolygon(mesh, {u0 + k, s0 + L[j], s0 + L[j - 1]});
            }
        }
    }
}

// Replaces the angle of a unit vector by a cheap key that grows with it: +X gives 0, +Y 1, -X 2
// and -Y 3. Directions just below +X would come out near 4 and are set to 0, so that rounding does
// not send them to the far end of the order.
float pseudoAngle(const Vector2& d)
{
    float key = d.y >= 0 ? 1 - d.x : 3 + d.x;
    if (std::fabs(key - 4) <= 1e-4f) key = 0;
    return key;
}

}  // namespace

// Maps indices of u to the indices of s they are joined to. For unequal sizes, points of s are
// first given to convex hull corners of u by angle about u's mean point, then points of s off its
// own hull are moved to u's points between those corners. Each s index lands in exactly one list.
std::map<int, std::vector<int>> matchLoopPoints(const std::vector<Vector2>& u, const std::vector<Vector2>& s)
{
    std::map<int, std::vector<int>> out;
    if (u.size() == s.size()) {
        for (size_t i = 0; i < u.size(); ++i) out[int(i)] = {int(i)};
        return out;
    }
    if (u.empty()) return out;
    const int nu = int(u.size());
    Vector2 c(0, 0);
    for (const Vector2& p : u) c += p;
    c = c / float(u.size());
    std::vector<uint64_t> cu = convexHullIndices2D(u), cs = convexHullIndices2D(s);
    // The corner lookups below are binary searches and need ascending order, which also puts the
    // corners in loop order.
    std::sort(cu.begin(), cu.end());
    std::sort(cs.begin(), cs.end());
    if (cu.empty()) return out;
    const auto isUCorner = [&](int i) { return std::binary_search(cu.begin(), cu.end(), uint64_t(i)); };
    const auto isSCorner = [&](int j) { return std::binary_search(cs.begin(), cs.end(), uint64_t(j)); };

    struct Rec {
        float key;
        int index;
        bool corner;
    };
    std::vector<Rec> ur, sr;
    for (size_t i = 0; i < cu.size(); ++i) {
        // A corner's key is the angle of the middle of the hull edge that leads to it from the
        // corner before, not of the corner itself; these middles are the borders between the
        // corners' sectors.
        const Vector2 a = u[size_t(cu[i])], b = u[size_t(cu[i == 0 ? cu.size() - 1 : i - 1])];
        const Vector2 dir = ((a + b) * 0.5f - c).normalisedCopy();
        ur.push_back({pseudoAngle(dir), int(cu[i]), true});
    }
    for (size_t j = 0; j < s.size(); ++j) {
        const bool corner = isSCorner(int(j));
        const float key = pseudoAngle((s[j] - c).normalisedCopy());
        sr.push_back({corner ? key : -key, int(j), corner});
    }
    const auto byAbs = [](const Rec& a, const Rec& b) { return std::fabs(a.key) < std::fabs(b.key); };
    // Compared by size alone, so the minus sign given to points off the hull does not alter the
    // order.
    std::stable_sort(ur.begin(), ur.end(), byAbs);
    std::stable_sort(sr.begin(), sr.end(), byAbs);

    // What lies between two u indices: 0 for neighbours, also across the loop's start, 1 if
    // another hull corner is between them, 2 if only points off the hull are, as in a notch.
    const auto gapClass = [&](int a, int b) {
        const int d = std::abs(a - b);
        if (d < 2 || d + 1 == nu) return 0;
        const int lo = std::min(a, b), hi = std::max(a, b);
        for (uint64_t k : cu)
            if (int(k) > lo && int(k) < hi) return 1;
        return 2;
    };
    const int ns = int(s.size());
    for (const Rec& r : sr) {
        size_t found = 0;
        while (found < ur.size() && std::fabs(ur[found].key) < std::fabs(r.key)) ++found;
        // Beyond the last border the order wraps to the first. For a clockwise square with corners
        // (1,1), (1,-1), (-1,-1), (-1,1) the borders are 1, 0, 3, 2: a point at 45 degrees has key
        // 0.29 and gets (1,1), one at 315 degrees has 3.71 and wraps to (1,-1).
        if (found == ur.size()) found = 0;
        int v = ur[found].index;
        if (!r.corner && !cs.empty()) {
            const int o = ur[(found + ur.size() - 1) % ur.size()].index;
            const int p = ur[(found + 1) % ur.size()].index;
            const int v0 = v;
            const int gp = gapClass(v0, p), go = gapClass(v0, o);
            if (gp == 1 || go == 1) {
                int j = 0;
                // Counts the points off the hull between this one and the s corner before it. The
                // first point after the corner gives j = 0 and so the u point right after v, the
                // next one the second after v.
                for (int at = (r.index + ns - 1) % ns; !isSCorner(at) && j < ns; at = (at + ns - 1) % ns) ++j;
                const int candidate = (v + j + 1) % nu;
                if (!isUCorner(candidate)) v = candidate;
            }
            if (gp == 2 || go == 2) {
                int f = 1;
                // The same walk forwards: the point just before an s corner has f = 1 and goes to
                // the u point just before v.
                for (int at = (r.index + 1) % ns; !isSCorner(at) && f < ns; at = (at + 1) % ns) ++f;
                // f can exceed nu, as s may have more points than u; the second modulo brings a
                // negative remainder back into range. With nu = 6, v = 1 and f = 9, -2 becomes 4.
                const int candidate = ((nu + v - f) % nu + nu) % nu;
                if (!isUCorner(candidate)) v = candidate;
            }
        }
        out[v].push_back(r.index);
    }
    // Ascending, but read round the loop: a list that runs over S's index 0 (say 7, 0) starts
    // after its largest gap, otherwise its faces would join the wrong ends and leave the
    // surface open.
    for (auto& entry : out) {
        std::vector<int>& list = entry.second;
        std::sort(list.begin(), list.end());
        if (list.size() < 2) continue;
        size_t start = 0;
        // The gap across index 0 is the first candidate. For 0 and 7 of 8 points it is 1, the gap
        // between them is 7, and so the list is turned to 7, 0.
        int widest = list.front() + ns - list.back();
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i] - list[i - 1] > widest) {
                widest = list[i] - list[i - 1];
                start = i;
            }
        std::rotate(list.begin(), list.begin() + std::ptrdiff_t(start), list.end());
    }
    return out;
}

// Adds one path line's surface to the mesh, behind what is already there. pathLine is a copy, so
// building its arc caches leaves the caller's line alone. Nothing is added if a section is null or
// has no lines, or if the path has fewer than two points.
void sweepPathLine(MoveableMesh& mesh, const SectionMap& sections, SingleLine pathLine, int capFlags,
                   int segmentsPerCircle, bool normalsAfterAllSides, bool equalLoopsThroughMatch,
                   bool planesInMerge)
{
    if (sections.empty()) return;
    for (const auto& entry : sections)
        if (!entry.second || entry.second->lines.empty()) return;
    pathLine.buildArcCaches();
    const std::vector<Vector3> path = pathLine.getTessellatedPoints(segmentsPerCircle);
    const int n = int(path.size());
    std::vector<Matrix3> frames;
    if (!computeSweepFrames(path, pathLine.closed, frames).first) return;

    std::vector<int> keys;
    // Filled completely before the rings are made, because each ring keeps a pointer to one of its
    // elements.
    std::vector<SectionLoops> loops;
    int largest = 0;
    for (const auto& entry : sections) {
        keys.push_back(entry.first);
        loops.push_back(makeSectionLoops(*entry.second, segmentsPerCircle));
        largest = std::max(largest, loops.back().pointTotal);
    }
    FastArray<Vector3>& positions = *mesh.positions;
    // First polygon of this call; those before it are neither recomputed nor merged.
    const size_t G = mesh.polygons->size();
    positions.reserve(positions.size() + size_t(largest) * size_t(n));
    // One side face per section point and path segment (the closing one too), and two caps.
    mesh.polygons->reserveMore(size_t(largest) * size_t(n) + 2);
    Vector3 lo(3.4028235e38f, 3.4028235e38f, 3.4028235e38f), hi = -lo;
    const int lastVertex = int(pathLine.vertices.size()) - 1;
    const bool open = !pathLine.closed;

    std::vector<Ring> rings;
    rings.reserve(size_t(n));
    const std::vector<int> edgeOfSegment = pathLine.edgesOfTessellatedSegments(n, segmentsPerCircle);
    for (int c = 0; c < n; ++c) {
        // Path point to path vertex: points tessellated from an arc share the vertex of their
        // edge, and the last point takes the last vertex.
        const int startVertex = c == n - 1 ? lastVertex : edgeOfSegment[size_t(c)];
        size_t e = 0;
        while (e < keys.size() && keys[e] < startVertex) ++e;
        // The section with the first key at or after the vertex is used, or the last section if
        // there is none. With keys 0 and 3, vertex 0 takes the first section and every later
        // vertex the second.
        if (e == keys.size()) e = keys.size() - 1;
        // Bit 1 of capFlags asks for the start cap and bit 2 for the end cap; a closed path gets
        // neither.
        const bool cap = open && ((c == 0 && (capFlags & 1)) || (c == n - 1 && (capFlags & 2)));
        PolygonData capPolygon;
        rings.push_back({&loops[e], int(positions.size()), {}});
        for (const std::vector<Vector2>& loop : loops[e].loops) {
            FastArray<int> capLoop;
            for (const Vector2& s : loop) {
                const Vector3 p = frames[size_t(c)] * Vector3(s.x, s.y, 0) + path[size_t(c)];
                // Must come before the push, while the array's size is still the index of the new
                // vertex. The cap shares the ring's vertices with the side faces.
                if (cap) capLoop.push_back(int(positions.size()));
                positions.push_back(p);
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
            if (cap) capPolygon.loops.push_back(std::move(capLoop));
        }
        if (cap) mesh.polygons->push_back(std::move(capPolygon));
    }
    // Each polygon is triangulated right after its normal, and its plane taken for the merge's
    // grouping; that is done a segment at a time while the segment's polygons are still in the
    // cache (the positions are all in place by then, each polygon reads only its own, and no
    // later step changes a finished polygon).
    size_t ready = G;
    std::vector<PolygonPlane> planes;
    if (!planesInMerge) planes.reserve(size_t(largest) * size_t(n) + 2);
    const auto finishNewPolygons = [&] {
        for (; ready < mesh.polygons->size(); ++ready) {
            PolygonData& poly = (*mesh.polygons)[ready];
            poly.updateCentroidAndNormal(positions);
            poly.triangulate(positions);
            PolygonPlane plane;
            if (!planesInMerge && planeOfPolygon(poly, positions, int(ready), plane)) planes.push_back(plane);
        }
    };
    for (int i = 0; i < n; ++i) {
        // Offsets must be set before the ring is used below. Those of ring 0 are still there when
        // the closing segment needs them.
        computeOffsets(rings[size_t(i)]);
        if (i > 0) {
            const bool coincident = path[size_t(i)].squaredDistance(path[size_t(i - 1)]) < 1e-6f;
            buildSideFaces(mesh, rings[size_t(i - 1)], rings[size_t(i)], coincident, equalLoopsThroughMatch);
        }
        // Joins the last ring to the first. With only two points the closing segment would run
        // back over the one already built.
        if (i == n - 1 && !open && n > 2) {
            const bool coincident = path[size_t(i)].squaredDistance(path[0]) < 1e-6f;
            buildSideFaces(mesh, rings[size_t(i)], rings[0], coincident, equalLoopsThroughMatch);
        }
        if (!normalsAfterAllSides) finishNewPolygons();
    }
    finishNewPolygons();
    // Merging waits until all polygons are finished, as the planes collected above refer to them
    // by index.
    if (planesInMerge)
        mesh.mergeCoplanarPolygons(uint32_t(G), uint32_t(mesh.polygons->size() - G));
    else
        mesh.mergeCoplanarPolygons(uint32_t(G), planes);
    // Without any vertex lo is still above hi, and the mesh's bounds stay as they are.
    if (lo.x <= hi.x) mesh.bounds.merge(VORN::Aabb::newFromExtents(lo, hi));
}

// Sweeps each line of the path into one mesh. Section keys number the vertices of all path lines
// in sequence. Without sections the result is an empty mesh, not null.
std::unique_ptr<MoveableMesh> buildSweptMesh(const SectionMap& sections, const MultiLine& path, int capFlags,
                                             bool updateNormals, int segmentsPerCircle)
{
    auto mesh = std::make_unique<MoveableMesh>();
    if (sections.empty()) return mesh;
    for (const auto& entry : sections)
        if (entry.second)
            for (SingleLine& line : entry.second->lines) line.updateOrientation();
    // Number of vertices in the lines before this one. With lines of 4 and 3 vertices, key 5
    // belongs to the second line and becomes its key 1.
    int f = 0;
    for (const SingleLine& line : path.lines) {
        const int n = int(line.vertices.size());
        // Keys count from this line's first vertex.
        SectionMap own;
        for (auto it = sections.lower_bound(f); it != sections.end() && it->first < f + n; ++it)
            own[it->first - f] = it->second;
        // A line with no key in its range falls back on the first section of the whole map.
        if (own.empty()) own[0] = sections.begin()->second;
        sweepPathLine(*mesh, own, line, capFlags, segmentsPerCircle);
        f += n;
    }
    if (updateNormals) mesh->updatePolygonNormals();
    return mesh;
}

// Two sections with equal keys give the same loops, bit for bit, at the tessellation used.
// segmentsPerCircle is not part of the key, so keys made with different values should not be
// compared.
std::vector<uint32_t> extrusionSectionKey(MultiLine& section, int segmentsPerCircle)
{
    // The same steps as buildSweptMesh and sweepPathLine take on a section before reading it.
    for (SingleLine& line : section.lines) line.updateOrientation();
    const SectionLoops loops = makeSectionLoops(section, segmentsPerCircle);
    std::vector<uint32_t> key;
    key.reserve(1 + loops.loops.size() + 2 * size_t(loops.pointTotal));
    key.push_back(uint32_t(loops.loops.size()));
    for (const auto& loop : loops.loops) {
        // The sizes keep loop borders distinct: two triangles and one hexagon with the same points
        // differ. A single square gives 1 + 1 + 8 = 10 words.
        key.push_back(uint32_t(loop.size()));
        for (const Vector2& p : loop) {
            // The bits are compared and not the values, so 0 and -0 make different keys.
            key.push_back(std::bit_cast<uint32_t>(p.x));
            key.push_back(std::bit_cast<uint32_t>(p.y));
        }
    }
    return key;
}

// Key 0 matches only the first path line; later lines have no key of their own and fall back on
// the same section, so it runs along the whole path. Unlike an empty map in buildSweptMesh, a null
// section gives a null result.
std::unique_ptr<MoveableMesh> buildExtrudedMesh(MultiLine* section, const MultiLine& path, int capFlags,
                                                bool updateNormals, int segmentsPerCircle)
{
    if (!section) return nullptr;
    return buildSweptMesh(SectionMap{{0, section}}, path, capFlags, updateNormals, segmentsPerCircle);
}

// The pointer is only borrowed for the call; an empty one gives null as above.
std::unique_ptr<MoveableMesh> buildExtrudedMesh(const std::shared_ptr<MultiLine>& section, const MultiLine& path,
                                                int capFlags, bool updateNormals, int segmentsPerCircle)
{
    return buildExtrudedMesh(section.get(), path, capFlags, updateNormals, segmentsPerCircle);
}

}  // namespace zel
