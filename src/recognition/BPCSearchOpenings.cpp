// Openings found on a slab region result from a set of plan segments.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// Starts inside out like an empty range: the first add sets all limits, and before that holds is
// false for any point.
struct Box2 {
    float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX;
    void add(float x, float z)
    {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
    bool holds(const Vector2& p) const { return p.x >= minX && p.x <= maxX && p.y >= minZ && p.y <= maxZ; }
};

// Follows the parents to the group's root and links each visited entry to its grandparent on the
// way, which shortens later searches.
int findRoot(std::vector<int>& parent, int i)
{
    while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    return i;
}

}  // namespace

// Groups the nearby segments by contact, takes the convex hull of each group's crossing points as
// an opening and attaches it to the region by kind.
void BPCSearch::findOpenings(const std::shared_ptr<SearchResult>& region, const std::vector<PlanSegment>& segments,
                             int32_t kind, std::vector<std::shared_ptr<SearchResult>>& out, bool sizeFilter)
{
    if (!region) return;
    const auto& outline = region->outline();
    if (outline.size() < 3) return;
    Box2 box;
    for (const Vector3& p : outline)
        box.add(p.x, p.z);
    Box2 near = box;
    near.minX -= 0.11f, near.minZ -= 0.11f, near.maxX += 0.11f, near.maxZ += 0.11f;

    std::vector<PlanSegment> used;
    // Both ends must lie in the grown box, so a line that runs on past the region by more than
    // 0.11 takes no part.
    for (const PlanSegment& s : segments)
        if (near.holds(s.first) && near.holds(s.second)) used.push_back(s);

    // Group the segments that cross or touch; each group's crossing points span one opening.
    const int n = static_cast<int>(used.size());
    std::vector<int> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<std::vector<Vector2>> corners(static_cast<size_t>(n));
    const float tol = 1e-4f;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const auto& a = used[static_cast<size_t>(i)];
            const auto& b = used[static_cast<size_t>(j)];
            if (classifySegmentPair2D(a.first, a.second, b.first, b.second, &tol) < 0) continue;
            // Joined before the parallel test below, so touching parallel segments share a group
            // although they give no corner.
            parent[static_cast<size_t>(findRoot(parent, i))] = findRoot(parent, j);
            // The corner is where the two lines meet; the kernel's touching test hands back an
            // end point instead, which on short chords lies off the corner.
            const Vector2 da = a.second - a.first, db = b.second - b.first;
            const float den = da.crossProduct(db);
            // The cross product grows with both lengths, so the limit does too; the small constant
            // catches segments of zero length.
            if (std::fabs(den) <= 1e-12f * da.length() * db.length() + 1e-20f) continue;  // parallel: no corner
            // With a from (0, 0) to (2, 0) and b from (1, -1) to (1, 1), den is 4 and the
            // numerator 2, so t is 0.5 and the corner (1, 0).
            const float t = (b.first - a.first).crossProduct(db) / den;
            corners[static_cast<size_t>(i)].push_back(a.first + da * t);
        }
    std::vector<std::vector<Vector2>> groups(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Corners were stored under the first segment of each pair and are now moved to the root.
        // The other groups stay empty and fall to the size test below.
        auto& g = groups[static_cast<size_t>(findRoot(parent, i))];
        g.insert(g.end(), corners[static_cast<size_t>(i)].begin(), corners[static_cast<size_t>(i)].end());
    }
    const float tolIn = 1e-5f;
    for (const auto& points : groups) {
        if (points.size() < 3) continue;
        const std::vector<uint64_t> hull = convexHullIndices2D(points);
        // Corners that all lie on one line span no area and give no opening.
        if (hull.size() < 3) continue;
        auto result = std::make_shared<SearchResult>(kind);
        Box2 own;
        for (uint64_t k : hull) {
            const Vector2& p = points[static_cast<size_t>(k)];
            result->recognisedOutline.push_back(Vector3(p.x, 0, p.y));
            own.add(p.x, p.y);
        }
        // These two kinds need each corner inside the region within tolIn; the others may reach
        // over its edge.
        if (kind == 7 || kind == 13) {
            bool inside = true;
            for (const Vector3& p : result->recognisedOutline)
                if (pointInPolygon2D(Vector2(p.x, p.z), outline, 1, &tolIn) != 1) inside = false;
            if (!inside) continue;
        }
        // Dropped only if both dimensions come close to the region's. In a region of 6 by 4 an
        // opening of 5.8 by 3.8 goes, while one of 5.8 by 1 stays.
        if (sizeFilter && own.maxX - own.minX >= box.maxX - box.minX - 0.25f &&
            own.maxZ - own.minZ >= box.maxZ - box.minZ - 0.25f)
            continue;
        if (kind == 7)
            region->addCableBox(result);
        else if (kind == 13)
            region->addWaterStop(result);
        else if (kind == 14)
            region->addOutlineItem(result);
        else
            region->addHole(result);
        out.push_back(result);
    }
}

}  // namespace zel
