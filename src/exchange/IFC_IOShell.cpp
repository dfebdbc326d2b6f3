// The closed shells of the IFC export: a member's mesh made into a closed, outward-facing shell
// on a copy. Member meshes are built from planar polygons that may meet edge to vertex (a long
// edge against two short ones), may be turned either way and may hold their holes in the sense
// of the outer loop; a closed shell holds none of that.
#include "exchange/IFC_IO.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <utility>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"

namespace zel {

namespace {

using VORN::FastArray;
using VORN::Vector3;

// Newell's normal of a loop: its length is twice the loop's area.
Vector3 shellLoopNormal(const FastArray<Vector3>& positions, const FastArray<int>& loop)
{
    Vector3 n(0, 0, 0);
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vector3& p = positions[size_t(loop[i])];
        const Vector3& q = positions[size_t(loop[(i + 1) % loop.size()])];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return n;
}

// Indices in range, without repeats of the previous corner (welding joins neighbours).
void cleanShellLoop(FastArray<int>& loop, size_t positions)
{
    FastArray<int> out;
    for (int index : loop)
        if (index >= 0 && size_t(index) < positions && (out.empty() || out.back() != index))
            out.push_back(index);
    while (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    loop = std::move(out);
}

// Every position that lies inside a loop edge (a T-junction) becomes a corner of that edge, so
// that both faces along it use the same edges.
void splitShellEdges(MoveableMesh& mesh)
{
    const FastArray<Vector3>& p = *mesh.positions;
    // The positions a loop uses, for the candidates of its edges.
    std::vector<int> used;
    for (const PolygonData& polygon : *mesh.polygons)
        for (const auto& loop : polygon.loops)
            used.insert(used.end(), loop.begin(), loop.end());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // Sorted along x, so that an edge looks only at the positions within its x range.
    std::sort(used.begin(), used.end(), [&p](int a, int b) { return p[size_t(a)].x < p[size_t(b)].x; });
    constexpr float kTolerance = 1e-4f;
    for (PolygonData& polygon : *mesh.polygons)
        for (auto& loop : polygon.loops) {
            FastArray<int> out;
            for (size_t i = 0; i < loop.size(); ++i) {
                const int a = loop[i], b = loop[(i + 1) % loop.size()];
                out.push_back(a);
                const Vector3& pa = p[size_t(a)];
                const Vector3 d = p[size_t(b)] - pa;
                const float length2 = d.squaredLength();
                if (length2 <= kTolerance * kTolerance)
                    continue;
                const float lo = std::min(pa.x, p[size_t(b)].x) - kTolerance;
                const float hi = std::max(pa.x, p[size_t(b)].x) + kTolerance;
                auto it = std::lower_bound(used.begin(), used.end(), lo,
                                           [&p](int k, float x) { return p[size_t(k)].x < x; });
                std::vector<std::pair<float, int>> inside;
                for (; it != used.end() && p[size_t(*it)].x <= hi; ++it) {
                    const int k = *it;
                    if (k == a || k == b)
                        continue;
                    const Vector3 v = p[size_t(k)] - pa;
                    const float t = v.dotProduct(d) / length2;
                    if (t <= 0 || t >= 1)
                        continue;
                    if ((v - d * t).squaredLength() <= kTolerance * kTolerance)
                        inside.emplace_back(t, k);
                }
                std::sort(inside.begin(), inside.end());
                for (const auto& [t, k] : inside)
                    out.push_back(k);
            }
            loop = std::move(out);
        }
}

}  // namespace

int orientShellForExport(MoveableMesh& solid)
{
    int undecided = 0;
    solid.weldVertices();
    solid.removeUnusedVertices();
    const FastArray<Vector3>& p = *solid.positions;
    auto& polygons = *solid.polygons;
    // Loops cleaned; a polygon whose outer loop is gone is dropped, holes of fewer than three
    // corners too.
    {
        FastArray<PolygonData> kept;
        for (PolygonData& polygon : polygons) {
            for (auto& loop : polygon.loops)
                cleanShellLoop(loop, p.size());
            if (polygon.loops.empty() || polygon.loops.front().size() < 3)
                continue;
            polygon.loops.erase(std::remove_if(polygon.loops.begin() + 1, polygon.loops.end(),
                                               [](const FastArray<int>& loop) { return loop.size() < 3; }),
                                polygon.loops.end());
            kept.push_back(std::move(polygon));
        }
        polygons.clear();
        for (PolygonData& polygon : kept)
            polygons.push_back(std::move(polygon));
    }
    // Holes run against their outer loop.
    for (PolygonData& polygon : polygons) {
        const Vector3 outer = shellLoopNormal(p, polygon.loops.front());
        for (size_t k = 1; k < polygon.loops.size(); ++k)
            if (shellLoopNormal(p, polygon.loops[k]).dotProduct(outer) > 0)
                std::reverse(polygon.loops[k].begin(), polygon.loops[k].end());
    }
    splitShellEdges(solid);

    // Neighbours across each edge: polygons that share an edge must run it in opposite senses.
    // Turns spread from one polygon over its connected piece; each piece is then turned as a
    // whole so that it encloses a positive volume.
    std::map<std::pair<int, int>, std::vector<std::pair<size_t, bool>>> edges;  // (lo, hi) -> (polygon, runs lo to hi)
    for (size_t k = 0; k < polygons.size(); ++k)
        for (const auto& loop : polygons[k].loops)
            for (size_t i = 0; i < loop.size(); ++i) {
                const int a = loop[i], b = loop[(i + 1) % loop.size()];
                edges[{std::min(a, b), std::max(a, b)}].emplace_back(k, a < b);
            }
    std::vector<int8_t> turn(polygons.size(), -1);
    for (size_t start = 0; start < polygons.size(); ++start) {
        if (turn[start] >= 0)
            continue;
        std::vector<size_t> piece{start};
        turn[start] = 0;
        std::queue<size_t> open;
        open.push(start);
        while (!open.empty()) {
            const size_t k = open.front();
            open.pop();
            for (const auto& loop : polygons[k].loops)
                for (size_t i = 0; i < loop.size(); ++i) {
                    const int a = loop[i], b = loop[(i + 1) % loop.size()];
                    const bool forward = a < b;
                    const auto& users = edges[{std::min(a, b), std::max(a, b)}];
                    // Only an edge of exactly two faces says how they lie to each other.
                    if (users.size() != 2)
                        continue;
                    for (const auto& [other, otherForward] : users) {
                        if (other == k || turn[other] >= 0)
                            continue;
                        // Same sense in the data: one of the two is turned.
                        turn[other] = int8_t(turn[k] ^ (otherForward == forward ? 1 : 0));
                        piece.push_back(other);
                        open.push(other);
                    }
                }
        }
        // The piece's signed volume as its polygons are about to run; it says which side is
        // inside only when the piece closes (every edge between exactly two of its faces).
        bool closes = true;
        for (size_t k : piece)
            for (const auto& loop : polygons[k].loops)
                for (size_t i = 0; i < loop.size() && closes; ++i) {
                    const int a = loop[i], b = loop[(i + 1) % loop.size()];
                    closes = edges[{std::min(a, b), std::max(a, b)}].size() == 2;
                }
        double volume = 0;
        for (size_t k : piece) {
            const double sign = turn[k] ? -1.0 : 1.0;
            for (const auto& loop : polygons[k].loops) {
                const Vector3 n = shellLoopNormal(p, loop);
                const Vector3& q = p[size_t(loop.front())];
                volume += sign * double(q.dotProduct(n)) / 6.0;
            }
        }
        // A piece without volume (flat, or open so that its faces do not close) has no inside:
        // nothing says which way it faces, so it is told, not guessed; its faces stay turned
        // alike, in the sense its first face was given.
        if (!closes || !(std::fabs(volume) > 1e-12)) {
            ++undecided;
        } else if (volume < 0) {
            for (size_t k : piece)
                turn[k] ^= 1;
        }
    }
    for (size_t k = 0; k < polygons.size(); ++k)
        if (turn[k] == 1)
            for (auto& loop : polygons[k].loops)
                std::reverse(loop.begin(), loop.end());
    return undecided;
}

}  // namespace zel
