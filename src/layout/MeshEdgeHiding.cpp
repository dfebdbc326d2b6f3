#include "layout/MeshEdgeHiding.h"

#include <algorithm>
#include <cmath>

#include "geometry/PlaneClassification.h"
#include "geometry/RaySides.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

thread_local bool polygonOutlineFirstOnThisThread = false;

void buildVisibleMeshEdges(const VORN::FastArray<Vector3>& points, const ViewPolygons& polygons,
                           const VORN::Matrix4& viewMatrix, ViewPoints& viewPoints, ViewPolygons& viewPolygons,
                           std::vector<MeshEdge>& edges)
{
    viewPoints.clear();
    viewPoints.reserve(points.size());
    for (const Vector3& p : points)
        viewPoints.push_back(viewMatrix * p);
    viewPolygons = polygons;
    for (PolygonData& polygon : viewPolygons)
        polygon.updateCentroidAndNormal(viewPoints);
    edges.clear();
    const int32_t n = int32_t(viewPoints.size());
    for (const PolygonData& polygon : viewPolygons)
        for (const auto& loop : polygon.loops) {
            const size_t count = loop.size();
            for (size_t i = 0; i < count; ++i) {
                const int32_t a = loop[i], b = loop[(i + count - 1) % count];
                if (a >= 0 && b >= 0 && a < n && b < n)
                    edges.push_back({a, b});
            }
        }
    removeHiddenEdges(viewPoints, edges, viewPolygons, 0.0001f);
}

namespace {

// A polygon's x/y box and its highest z, over the points its loops index.
struct PolygonBounds {
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    float highest = -INFINITY;
};

void growBounds(PolygonBounds& b, const Vector3& p)
{
    b.lo[0] = std::min(b.lo[0], p.x);
    b.lo[1] = std::min(b.lo[1], p.y);
    b.hi[0] = std::max(b.hi[0], p.x);
    b.hi[1] = std::max(b.hi[1], p.y);
    b.highest = std::max(b.highest, p.z);
}

// One outline side of a polygon as splitEdgeBehindPolygon walks it: from g back to f, with its
// plan length.
struct OutlineSide {
    Vector3 g, f;
    float length;
};

// A polygon made ready for the pass: its box, and its outline sides when every index it holds
// names a point already there (points the pass appends can then never join its outline).
struct PreparedPolygon {
    PolygonBounds bounds;
    uint32_t firstSide = 0, sideCount = 0;
    bool prepared = false;
};

// The edge a..b as splitEdgeBehindPolygon sets it up: plan start, unit plan direction, length.
struct EdgeRay {
    Vector2 origin, direction;
    float length = 0;
};

EdgeRay edgeRay(const Vector3& a, const Vector3& b)
{
    EdgeRay r;
    r.origin = a.xy();
    Vector2 d = b.xy() - r.origin;
    r.length = d.length();
    if (r.length > 0)
        r.direction = d / r.length;
    return r;
}

// splitEdgeBehindPolygon over prepared sides: the cuts, in the order it returns them, appended to
// viewPoints. Sides wholly beside the edge's line are passed over (they are no hit).
size_t appendCutsBehind(ViewPoints& viewPoints, const Vector3& a, const Vector3& b, const EdgeRay& ray,
                        const OutlineSide* sides, uint32_t count, std::vector<std::pair<float, Vector3>>& found)
{
    if (!(ray.length > 0))
        return 0;
    found.clear();
    const Vector2 a2 = ray.origin, d = ray.direction;
    const float length = ray.length;
    constexpr float kTolerance = 0.00001f;
    for (uint32_t s = 0; s < count; ++s) {
        const OutlineSide& side = sides[s];
        const Vector2 g2 = side.g.xy(), f2 = side.f.xy();
        if (sidesBesideRay2D(raySide2D(a2, d, g2), raySide2D(a2, d, f2), kTolerance))
            continue;
        const RayHit2D hit = rayHitSegment2D(a2, d, g2, f2, kTolerance);
        if (hit.kind != 1)
            continue;
        const float h = hit.t;
        if (h < 0.00006f || h > length - 0.00006f)
            continue;
        const Vector2 p = a2 + d * h;
        const float edgeDepth = a.z + (b.z - a.z) * h / length;
        const float gf = side.length;
        const float outlineDepth = gf > 0 ? side.g.z + (side.f.z - side.g.z) * (p - g2).length() / gf : side.g.z;
        if (edgeDepth < outlineDepth)
            found.push_back({h, Vector3(p.x, p.y, edgeDepth)});
    }
    if (found.empty())
        return 0;
    bool ordered = true;
    for (const auto& f : found)
        ordered = ordered && !std::isnan(f.first);
    if (ordered) {
        // Insertion sort: stable, and without the buffer stable_sort asks for.
        for (size_t i = 1; i < found.size(); ++i)
            for (size_t j = i; j > 0 && found[j].first < found[j - 1].first; --j)
                std::swap(found[j], found[j - 1]);
    }
    else {
        std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    for (const auto& f : found)
        viewPoints.push_back(f.second);
    return found.size();
}

// Whether the ray from the point along +z meets the polygon's plane further on than the
// tolerance, the point not lying within the tolerance of the plane (normal.z is not zero).
bool behindPlane(const Vector3& point, const PolygonData& polygon, float tolerance)
{
    const Vector3& normal = polygon.normal;
    const float distance = normal.dotProduct(point - polygon.centroid);
    if (std::abs(distance) < tolerance)
        return false;
    const float t = -distance / normal.z;
    return t > tolerance;
}

// Whether the point lies on a loop's outline or inside an odd number of the loops (loops of
// fewer than three points in range left out).
bool withinOutline(const Vector3& point, const ViewPoints& viewPoints, const PolygonData& polygon)
{
    const int32_t n = int32_t(viewPoints.size());
    int containing = 0;
    // The loops' points gathered into one buffer of the thread's, kept between calls.
    static thread_local VORN::FastArray<Vector2> ring;
    for (const auto& loop : polygon.loops) {
        ring.clear();
        for (int32_t i : loop)
            if (i >= 0 && i < n)
                ring.push_back(viewPoints[size_t(i)].xy());
        if (ring.size() < 3)
            continue;
        const int side = classifyPointToPolygon2D(point.xy(), ring);
        if (side == 0)
            return true;
        if (side == 1)
            ++containing;
    }
    return containing % 2 != 0;
}

float highestPoint(const ViewPoints& viewPoints, const PolygonData& polygon)
{
    const int32_t n = int32_t(viewPoints.size());
    float highest = -INFINITY;
    for (const auto& loop : polygon.loops)
        for (int32_t i : loop)
            if (i >= 0 && i < n)
                highest = std::max(highest, viewPoints[size_t(i)].z);
    return highest;
}

// isPointHiddenByPolygon with the polygon's highest point known. The plane is asked first: it
// costs a dot product, the outline a walk of every loop, and a point in front of the plane (or
// on it) is never hidden, wherever it lies.
bool hiddenBy(const Vector3& point, const ViewPoints& viewPoints, const PolygonData& polygon, float highest,
              float tolerance)
{
    if (std::abs(polygon.normal.z) <= 1.1920929e-7f || point.z > highest - tolerance)
        return false;
    if (polygonOutlineFirstOnThisThread)
        return isPointHiddenByPolygonOutlineFirst(point, viewPoints, polygon, tolerance);
    return behindPlane(point, polygon, tolerance) && withinOutline(point, viewPoints, polygon);
}

}  // namespace

void removeHiddenEdges(ViewPoints& viewPoints, std::vector<MeshEdge>& edges, const ViewPolygons& viewPolygons,
                       float tolerance)
{
    // A polygon can split an edge only where its outline crosses it and hide only a point inside
    // (or on) its outline and below its highest corner; so a polygon whose box, grown by the
    // tests' tolerances, misses the edge's box or lies wholly below the edge changes nothing.
    // Each polygon's box and outline sides are gathered once, and an edge's ray is set up once
    // for all polygons (again only after a split has moved its end).
    const int32_t count = int32_t(viewPoints.size());
    std::vector<PreparedPolygon> ready(viewPolygons.size());
    std::vector<OutlineSide> sides;
    for (size_t k = 0; k < viewPolygons.size(); ++k) {
        PreparedPolygon& r = ready[k];
        bool inRange = true;
        for (const auto& loop : viewPolygons[k].loops)
            for (int32_t i : loop) {
                if (i >= 0 && i < count)
                    growBounds(r.bounds, viewPoints[size_t(i)]);
                inRange = inRange && i < count;
            }
        if (!inRange)
            continue;
        r.prepared = true;
        r.firstSide = uint32_t(sides.size());
        for (const auto& loop : viewPolygons[k].loops) {
            const size_t n = loop.size();
            for (size_t i = 0; i < n; ++i) {
                const int32_t gi = loop[i], fi = loop[(i + n - 1) % n];
                if (gi < 0 || fi < 0)
                    continue;
                const Vector3& g = viewPoints[size_t(gi)];
                const Vector3& f = viewPoints[size_t(fi)];
                sides.push_back({g, f, (f.xy() - g.xy()).length()});
            }
        }
        r.sideCount = uint32_t(sides.size()) - r.firstSide;
    }
    const float margin = 0.001f;
    std::vector<MeshEdge> added;
    std::vector<std::pair<float, Vector3>> found;
    for (size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].first < 0)
            continue;
        {
            const Vector3& a = viewPoints[size_t(edges[e].first)];
            const Vector3& b = viewPoints[size_t(edges[e].second)];
            if (std::abs(a.x - b.x) <= 0.00006f && std::abs(a.y - b.y) <= 0.00006f) {
                edges[e].first = -1;
                continue;
            }
        }
        added.clear();
        int32_t rayEnd = -1;
        EdgeRay ray;
        for (size_t k = 0; k < viewPolygons.size(); ++k) {
            const PolygonBounds& box = ready[k].bounds;
            {
                const Vector3& a = viewPoints[size_t(edges[e].first)];
                const Vector3& b = viewPoints[size_t(edges[e].second)];
                if (std::max(a.x, b.x) < box.lo[0] - margin || std::min(a.x, b.x) > box.hi[0] + margin ||
                    std::max(a.y, b.y) < box.lo[1] - margin || std::min(a.y, b.y) > box.hi[1] + margin ||
                    std::min(a.z, b.z) > box.highest + margin)
                    continue;
            }
            const PolygonData& polygon = viewPolygons[k];
            const int32_t oldEnd = edges[e].second;
            const int32_t base = int32_t(viewPoints.size());
            size_t cutCount = 0;
            if (ready[k].prepared) {
                if (rayEnd != oldEnd) {
                    ray = edgeRay(viewPoints[size_t(edges[e].first)], viewPoints[size_t(oldEnd)]);
                    rayEnd = oldEnd;
                }
                // The ends are copied: appending the cuts may move the points.
                const Vector3 a = viewPoints[size_t(edges[e].first)], b = viewPoints[size_t(oldEnd)];
                cutCount = appendCutsBehind(viewPoints, a, b, ray, sides.data() + ready[k].firstSide,
                                            ready[k].sideCount, found);
            }
            else {
                const std::vector<Vector3> cuts = splitEdgeBehindPolygon(viewPoints, polygon, edges[e]);
                for (const Vector3& p : cuts)
                    viewPoints.push_back(p);
                cutCount = cuts.size();
            }
            // A polygon with indices past the points at the start is measured afresh each time,
            // as the points it names may have been appended since.
            const auto hides = [&](const Vector3& point) {
                return ready[k].prepared ? hiddenBy(point, viewPoints, polygon, box.highest, tolerance)
                                         : isPointHiddenByPolygon(point, viewPoints, polygon, tolerance);
            };
            if (cutCount > 0) {
                edges[e].second = base;
                for (size_t c = 0; c < cutCount; ++c) {
                    const MeshEdge piece{base + int32_t(c), c + 1 < cutCount ? base + int32_t(c) + 1 : oldEnd};
                    const Vector3 a = viewPoints[size_t(piece.first)], b = viewPoints[size_t(piece.second)];
                    if ((b - a).squaredLength() >= 0.0000002f && !hides((a + b) * 0.5f))
                        added.push_back(piece);
                }
            }
            const Vector3 mid =
                (viewPoints[size_t(edges[e].first)] + viewPoints[size_t(edges[e].second)]) * 0.5f;
            if (hides(mid)) {
                edges[e].first = -1;
                break;
            }
        }
        edges.insert(edges.end(), added.begin(), added.end());
    }
    edges.erase(std::remove_if(edges.begin(), edges.end(), [](const MeshEdge& m) { return m.first < 0; }),
                edges.end());
}

void removeHiddenEdgesPerPolygonCalls(ViewPoints& viewPoints, std::vector<MeshEdge>& edges,
                                      const ViewPolygons& viewPolygons, float tolerance)
{
    // A polygon can split an edge only where its outline crosses it and hide only a point inside
    // (or on) its outline and below its highest corner; so a polygon whose box, grown by the
    // tests' tolerances, misses the edge's box or lies wholly below the edge changes nothing.
    const int32_t count = int32_t(viewPoints.size());
    std::vector<PolygonBounds> bounds(viewPolygons.size());
    for (size_t k = 0; k < viewPolygons.size(); ++k)
        for (const auto& loop : viewPolygons[k].loops)
            for (int32_t i : loop)
                if (i >= 0 && i < count) {
                    const Vector3& p = viewPoints[size_t(i)];
                    PolygonBounds& b = bounds[k];
                    b.lo[0] = std::min(b.lo[0], p.x);
                    b.lo[1] = std::min(b.lo[1], p.y);
                    b.hi[0] = std::max(b.hi[0], p.x);
                    b.hi[1] = std::max(b.hi[1], p.y);
                    b.highest = std::max(b.highest, p.z);
                }
    const float margin = 0.001f;
    std::vector<MeshEdge> added;
    for (size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].first < 0)
            continue;
        {
            const Vector3& a = viewPoints[size_t(edges[e].first)];
            const Vector3& b = viewPoints[size_t(edges[e].second)];
            if (std::abs(a.x - b.x) <= 0.00006f && std::abs(a.y - b.y) <= 0.00006f) {
                edges[e].first = -1;
                continue;
            }
        }
        added.clear();
        for (size_t k = 0; k < viewPolygons.size(); ++k) {
            const PolygonBounds& box = bounds[k];
            {
                const Vector3& a = viewPoints[size_t(edges[e].first)];
                const Vector3& b = viewPoints[size_t(edges[e].second)];
                if (std::max(a.x, b.x) < box.lo[0] - margin || std::min(a.x, b.x) > box.hi[0] + margin ||
                    std::max(a.y, b.y) < box.lo[1] - margin || std::min(a.y, b.y) > box.hi[1] + margin ||
                    std::min(a.z, b.z) > box.highest + margin)
                    continue;
            }
            const PolygonData& polygon = viewPolygons[k];
            const std::vector<Vector3> cuts = splitEdgeBehindPolygon(viewPoints, polygon, edges[e]);
            if (!cuts.empty()) {
                const int32_t oldEnd = edges[e].second;
                const int32_t base = int32_t(viewPoints.size());
                for (const Vector3& p : cuts)
                    viewPoints.push_back(p);
                edges[e].second = base;
                for (size_t c = 0; c < cuts.size(); ++c) {
                    const MeshEdge piece{base + int32_t(c), c + 1 < cuts.size() ? base + int32_t(c) + 1 : oldEnd};
                    const Vector3 a = viewPoints[size_t(piece.first)], b = viewPoints[size_t(piece.second)];
                    if ((b - a).squaredLength() >= 0.0000002f &&
                        !isPointHiddenByPolygon((a + b) * 0.5f, viewPoints, polygon, tolerance))
                        added.push_back(piece);
                }
            }
            const Vector3 mid =
                (viewPoints[size_t(edges[e].first)] + viewPoints[size_t(edges[e].second)]) * 0.5f;
            if (isPointHiddenByPolygon(mid, viewPoints, polygon, tolerance)) {
                edges[e].first = -1;
                break;
            }
        }
        edges.insert(edges.end(), added.begin(), added.end());
    }
    edges.erase(std::remove_if(edges.begin(), edges.end(), [](const MeshEdge& m) { return m.first < 0; }),
                edges.end());
}

void removeHiddenEdgesAllPairs(ViewPoints& viewPoints, std::vector<MeshEdge>& edges, const ViewPolygons& viewPolygons,
                       float tolerance)
{
    std::vector<MeshEdge> added;
    for (size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].first < 0)
            continue;
        {
            const Vector3& a = viewPoints[size_t(edges[e].first)];
            const Vector3& b = viewPoints[size_t(edges[e].second)];
            if (std::abs(a.x - b.x) <= 0.00006f && std::abs(a.y - b.y) <= 0.00006f) {
                edges[e].first = -1;  // along the viewing axis
                continue;
            }
        }
        added.clear();
        for (const PolygonData& polygon : viewPolygons) {
            const std::vector<Vector3> cuts = splitEdgeBehindPolygon(viewPoints, polygon, edges[e]);
            if (!cuts.empty()) {
                const int32_t oldEnd = edges[e].second;
                const int32_t base = int32_t(viewPoints.size());
                for (const Vector3& p : cuts)
                    viewPoints.push_back(p);
                edges[e].second = base;
                for (size_t k = 0; k < cuts.size(); ++k) {
                    const MeshEdge piece{base + int32_t(k), k + 1 < cuts.size() ? base + int32_t(k) + 1 : oldEnd};
                    const Vector3 a = viewPoints[size_t(piece.first)], b = viewPoints[size_t(piece.second)];
                    if ((b - a).squaredLength() >= 0.0000002f &&
                        !isPointHiddenByPolygon((a + b) * 0.5f, viewPoints, polygon, tolerance))
                        added.push_back(piece);
                }
            }
            const Vector3 mid =
                (viewPoints[size_t(edges[e].first)] + viewPoints[size_t(edges[e].second)]) * 0.5f;
            if (isPointHiddenByPolygon(mid, viewPoints, polygon, tolerance)) {
                edges[e].first = -1;
                break;
            }
        }
        edges.insert(edges.end(), added.begin(), added.end());
    }
    edges.erase(std::remove_if(edges.begin(), edges.end(), [](const MeshEdge& m) { return m.first < 0; }),
                edges.end());
}

std::vector<Vector3> splitEdgeBehindPolygon(const ViewPoints& viewPoints, const PolygonData& polygon,
                                            const MeshEdge& edge)
{
    std::vector<std::pair<float, Vector3>> found;
    const Vector3& a = viewPoints[size_t(edge.first)];
    const Vector3& b = viewPoints[size_t(edge.second)];
    const Vector2 a2 = a.xy();
    Vector2 d = b.xy() - a2;
    const float length = d.length();
    if (!(length > 0))
        return {};
    d = d / length;
    const int32_t n = int32_t(viewPoints.size());
    for (const auto& loop : polygon.loops) {
        const size_t count = loop.size();
        for (size_t i = 0; i < count; ++i) {
            const int32_t gi = loop[i], fi = loop[(i + count - 1) % count];
            if (gi < 0 || fi < 0 || gi >= n || fi >= n)
                continue;
            const Vector3& g = viewPoints[size_t(gi)];
            const Vector3& f = viewPoints[size_t(fi)];
            const RayHit2D hit = rayHitSegment2D(a2, d, g.xy(), f.xy(), 0.00001f);
            if (hit.kind != 1)
                continue;
            const float h = hit.t;
            if (h < 0.00006f || h > length - 0.00006f)
                continue;
            const Vector2 p = a2 + d * h;
            const float edgeDepth = a.z + (b.z - a.z) * h / length;
            const float gf = (f.xy() - g.xy()).length();
            const float outlineDepth = gf > 0 ? g.z + (f.z - g.z) * (p - g.xy()).length() / gf : g.z;
            if (edgeDepth < outlineDepth)
                found.push_back({h, Vector3(p.x, p.y, edgeDepth)});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Vector3> out;
    out.reserve(found.size());
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

bool isPointHiddenByPolygon(const Vector3& point, const ViewPoints& viewPoints, const PolygonData& polygon,
                            float tolerance)
{
    if (std::abs(polygon.normal.z) <= 1.1920929e-7f)
        return false;  // seen edge-on
    return hiddenBy(point, viewPoints, polygon, highestPoint(viewPoints, polygon), tolerance);
}

bool isPointHiddenByPolygonOutlineFirst(const Vector3& point, const ViewPoints& viewPoints, const PolygonData& polygon,
                                        float tolerance)
{
    if (std::abs(polygon.normal.z) <= 1.1920929e-7f)
        return false;  // seen edge-on
    const int32_t n = int32_t(viewPoints.size());
    float highest = -INFINITY;
    for (const auto& loop : polygon.loops)
        for (int32_t i : loop)
            if (i >= 0 && i < n)
                highest = std::max(highest, viewPoints[size_t(i)].z);
    if (point.z > highest - tolerance)
        return false;
    int containing = 0;
    bool onBoundary = false;
    // The loops' points gathered into one buffer of the thread's, kept between calls.
    static thread_local VORN::FastArray<Vector2> ring;
    for (const auto& loop : polygon.loops) {
        ring.clear();
        for (int32_t i : loop)
            if (i >= 0 && i < n)
                ring.push_back(viewPoints[size_t(i)].xy());
        if (ring.size() < 3)
            continue;
        const int side = classifyPointToPolygon2D(point.xy(), ring);
        if (side == 0) {
            onBoundary = true;
            break;
        }
        if (side == 1)
            ++containing;
    }
    if (!onBoundary && containing % 2 == 0)
        return false;
    const Vector3& normal = polygon.normal;
    const float distance = normal.dotProduct(point - polygon.centroid);
    if (std::abs(distance) < tolerance)
        return false;
    // Ray from the point along +Z to the polygon's plane.
    const float t = -distance / normal.z;
    return t > tolerance;
}

}  // namespace zel
