#include "layout/MeshEdgeHiding.h"

#include <algorithm>
#include <cmath>

#include "geometry/PlaneClassification.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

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

}  // namespace

void removeHiddenEdges(ViewPoints& viewPoints, std::vector<MeshEdge>& edges, const ViewPolygons& viewPolygons,
                       float tolerance)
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
