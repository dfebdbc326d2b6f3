#include "layout/MeshEdgeHiding.h"

#include <algorithm>
#include <array>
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

thread_local bool formerEdgeHidingOnThisThread = false;

namespace {

// The polygons' boxes, grown by the cull's margin, sorted into a uniform grid of x/y bins. A query
// gives, in ascending order, every polygon whose grown box may overlap a given box, and more:
// the cull in removeHiddenEdges still decides. Polygons without a finite box that the cull could
// pass (a NaN corner) are given to every query.
class PolygonBins {
public:
    // Fewer polygons than this are scanned in a row.
    static constexpr size_t kMinPolygons = 24;

    void build(const std::vector<PolygonBounds>& bounds, float margin)
    {
        const size_t n = bounds.size();
        lo_.assign(n, {});
        hi_.assign(n, {});
        always_.clear();
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (size_t k = 0; k < n; ++k) {
            const PolygonBounds& b = bounds[k];
            // The same grown edges as the cull's.
            lo_[k] = {b.lo[0] - margin, b.lo[1] - margin};
            hi_[k] = {b.hi[0] + margin, b.hi[1] + margin};
            const bool empty = b.lo[0] == INFINITY && b.lo[1] == INFINITY && b.hi[0] == -INFINITY &&
                               b.hi[1] == -INFINITY;
            if (empty)
                continue;  // no corner: the cull skips it for every edge
            if (!std::isfinite(lo_[k][0]) || !std::isfinite(lo_[k][1]) || !std::isfinite(hi_[k][0]) ||
                !std::isfinite(hi_[k][1])) {
                always_.push_back(uint32_t(k));
                continue;
            }
            x0 = std::min(x0, lo_[k][0]);
            y0 = std::min(y0, lo_[k][1]);
            x1 = std::max(x1, hi_[k][0]);
            y1 = std::max(y1, hi_[k][1]);
        }
        side_ = 0;
        if (!(x0 <= x1 && y0 <= y1))
            return;
        side_ = std::clamp(int32_t(std::sqrt(double(n))), 1, 256);
        x0_ = x0;
        y0_ = y0;
        // A bin width that maps the grid's far edge into the last bin or past it (clamped).
        scaleX_ = x1 > x0 ? float(side_) / (x1 - x0) : 0.0f;
        scaleY_ = y1 > y0 ? float(side_) / (y1 - y0) : 0.0f;
        const size_t cells = size_t(side_) * size_t(side_);
        start_.assign(cells + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                for (size_t c = 0; c < cells; ++c)
                    start_[c + 1] += start_[c];
                entries_.resize(start_[cells]);
                fill_.assign(start_.begin(), start_.end() - 1);
            }
            for (size_t k = 0; k < n; ++k) {
                if (!isBinned(k))
                    continue;
                const int32_t cx0 = binX(lo_[k][0]), cx1 = binX(hi_[k][0]);
                const int32_t cy0 = binY(lo_[k][1]), cy1 = binY(hi_[k][1]);
                for (int32_t cy = cy0; cy <= cy1; ++cy)
                    for (int32_t cx = cx0; cx <= cx1; ++cx) {
                        const size_t c = size_t(cy) * size_t(side_) + size_t(cx);
                        if (pass == 0)
                            ++start_[c + 1];
                        else
                            entries_[fill_[c]++] = uint32_t(k);
                    }
            }
        }
        seen_.assign(n, 0);
        epoch_ = 0;
    }

    // The polygons that may meet the box [x0, x1] x [y0, y1], ascending, into out; false when
    // the box is not finite (the caller then scans them all).
    bool query(float x0, float y0, float x1, float y1, std::vector<uint32_t>& out)
    {
        out.clear();
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            return false;
        out.insert(out.end(), always_.begin(), always_.end());
        if (side_ > 0) {
            if (++epoch_ == 0) {
                std::fill(seen_.begin(), seen_.end(), 0u);
                epoch_ = 1;
            }
            const int32_t cx0 = binX(x0), cx1 = binX(x1), cy0 = binY(y0), cy1 = binY(y1);
            for (int32_t cy = cy0; cy <= cy1; ++cy)
                for (int32_t cx = cx0; cx <= cx1; ++cx) {
                    const size_t c = size_t(cy) * size_t(side_) + size_t(cx);
                    for (uint32_t i = start_[c]; i < start_[c + 1]; ++i) {
                        const uint32_t k = entries_[i];
                        if (seen_[k] != epoch_) {
                            seen_[k] = epoch_;
                            out.push_back(k);
                        }
                    }
                }
        }
        std::sort(out.begin(), out.end());
        return true;
    }

private:
    bool isBinned(size_t k) const
    {
        return std::isfinite(lo_[k][0]) && std::isfinite(lo_[k][1]) && std::isfinite(hi_[k][0]) &&
               std::isfinite(hi_[k][1]);
    }
    // Monotonic in v, so a point in two overlapping intervals falls in a bin of both ranges.
    int32_t binX(float v) const { return bin((v - x0_) * scaleX_); }
    int32_t binY(float v) const { return bin((v - y0_) * scaleY_); }
    int32_t bin(float t) const
    {
        if (!(t > 0))
            return 0;
        if (t >= float(side_ - 1))
            return side_ - 1;
        return int32_t(t);
    }

    std::vector<std::array<float, 2>> lo_, hi_;
    std::vector<uint32_t> always_, entries_, start_, fill_, seen_;
    uint32_t epoch_ = 0;
    int32_t side_ = 0;
    float x0_ = 0, y0_ = 0, scaleX_ = 0, scaleY_ = 0;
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
    // Many polygons: each edge tries only those whose bins its box meets (the former form scans
    // them all, each culled by its box alone).
    static thread_local PolygonBins bins;
    static thread_local std::vector<uint32_t> candidates;
    const bool binned = !formerEdgeHidingOnThisThread && viewPolygons.size() >= PolygonBins::kMinPolygons;
    if (binned)
        bins.build(bounds, margin);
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
        bool some = false;
        if (binned) {
            // The edge only shortens while it is split, within its first box; grown a little
            // besides, against rounding of the cut points.
            const Vector3& a = viewPoints[size_t(edges[e].first)];
            const Vector3& b = viewPoints[size_t(edges[e].second)];
            const float slack = margin + 1e-5f * std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
            some = bins.query(std::min(a.x, b.x) - slack, std::min(a.y, b.y) - slack, std::max(a.x, b.x) + slack,
                              std::max(a.y, b.y) + slack, candidates);
        }
        const size_t tries = some ? candidates.size() : viewPolygons.size();
        for (size_t t = 0; t < tries; ++t) {
            const size_t k = some ? size_t(candidates[t]) : t;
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
